/*
 * Draws pictures and text onto fresh bitmap canvases and hands back what was drawn as an image.
 * The single-picture methods take the canvas size from the caller or from the base picture, while
 * fixedImages works it out from the rectangles. Those arrive as text: rectFromArray picks an
 * entry, rectFromString parses it, and an unreadable one becomes the zero rectangle, which
 * fixedImages treats as "no place".
 */
#include "ui/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"

namespace qy {

using platform::GraphicsContext;
using platform::Image;
using platform::Rect;

std::shared_ptr<Image> ImageScale::scaleToSize(const Image& image, platform::Size size) {
    auto ctx = GraphicsContext::createBitmap(size, false, 1);
    if (!ctx) return nullptr;
    ctx->drawImage(image, Rect(0, 0, size.width, size.height));
    return ctx->makeImage();
}

std::shared_ptr<Image> ImageScale::fixedImageWithString(const Image& image, const std::string& text,
                                                        const platform::Font& font, platform::Point point,
                                                        const platform::Color& color) {
    auto ctx = GraphicsContext::createBitmap(image.size(), false, 1);
    if (!ctx) return nullptr;
    ctx->drawImage(image, Rect(0, 0, image.size().width, image.size().height));
    if (!text.empty()) ctx->drawText(text, point, font, color);
    return ctx->makeImage();
}

std::shared_ptr<Image> ImageScale::fixedImage(const std::shared_ptr<Image>& image, const std::shared_ptr<Image>& other,
                                              Rect rect) {
    // The same pointer comes back here, not a copy, so the result is null when image is null.
    if (!image || !other) return image;
    auto ctx = GraphicsContext::createBitmap(image->size(), false, 1);
    if (!ctx) return image;
    ctx->drawImage(*image, Rect(0, 0, image->size().width, image->size().height));
    ctx->drawImage(*other, rect);
    return ctx->makeImage();
}

std::optional<Rect> ImageScale::rectFromString(const std::string& text) {
    double x, y, w, h;
    char tail;
    // The final %c catches leftovers: "{{0, 0}, {10, 20}}x" converts five items and is refused,
    // while trailing blanks convert nothing and leave the count at 4.
    if (std::sscanf(text.c_str(), " {{ %lf , %lf } , { %lf , %lf }} %c", &x, &y, &w, &h, &tail) != 4) return std::nullopt;
    // %lf also reads "inf" and "nan", which would pass the count above.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    return Rect(x, y, w, h);
}

Rect ImageScale::rectFromArray(const platform::Value& list, int64_t index) {
    if (!list.isArray() || index < 0 || size_t(index) >= list.count()) return Rect();
    auto entry = list.at(size_t(index));
    if (!entry.isText()) return Rect();
    return rectFromString(entry.text()).value_or(Rect());
}

std::shared_ptr<Image> ImageScale::fixedImages(const std::vector<std::shared_ptr<Image>>& images,
                                               const platform::Value& rects) {
    if (images.empty()) return nullptr;
    // The canvas reaches to the farthest rectangle edge; nothing is offset.
    double w = 1, h = 1;
    std::vector<Rect> placed(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        placed[i] = rectFromArray(rects, int64_t(i));
        if (placed[i] == Rect() || !images[i]) continue;
        // Far corners (100.5, 40) and (120, 39.2) give a canvas of 120 by 40. The starting value 1
        // keeps the canvas from being empty when no picture has a place.
        w = std::max(w, std::ceil(placed[i].maxX()));
        h = std::max(h, std::ceil(placed[i].maxY()));
    }
    auto ctx = GraphicsContext::createBitmap({w, h}, false, 1);
    if (!ctx) return nullptr;
    ctx->clearRect(Rect(0, 0, w, h));
    // List order is stacking order: a later picture covers an earlier one where they overlap.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] && placed[i] != Rect()) ctx->drawImage(*images[i], placed[i]);
    return ctx->makeImage();
}

}  // namespace qy
