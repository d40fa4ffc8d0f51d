/*
 * Draws an image into a fresh bitmap of the asked size, filling it and cutting what overhangs,
 * with optional rounded corners. The shorter imageResizedToSize overloads fill in defaults and end
 * in the five-argument one, which takes the placement from coverRect. imageWithMaximumSize first
 * works out a proportional target, then goes the same way.
 */
#include "ui/VrResizeAndRound.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/view/Screen.h"

namespace qy {

using platform::Image;
using platform::Rect;
using platform::Size;

Rect VrResizeAndRound::coverRect(Size img, Size canvas) {
    if (img.width <= 0 || img.height <= 0) return Rect();
    // The larger ratio fills both sides: 200x100 on a 100x100 canvas gives max(0.5, 1) = 1, so the
    // image lands at x = -50 and loses 50 on each side.
    double factor = std::max(canvas.width / img.width, canvas.height / img.height);
    double w = img.width * factor, h = img.height * factor;
    return Rect((canvas.width - w) / 2, (canvas.height - h) / 2, w, h);
}

std::shared_ptr<Image> VrResizeAndRound::imageResizedToSize(const Image& image, Size size, double cornerRadius,
                                                            unsigned corners, bool transparency) {
    // Rounding comes before the check, so a side below 0.5 becomes 0 and yields none.
    double W = std::round(size.width), H = std::round(size.height);
    if (W <= 0 || H <= 0 || image.size().width <= 0 || image.size().height <= 0) return nullptr;
    // Rounded corners leave uncovered pixels, so they need an alpha channel even for an opaque
    // image.
    bool opaque = image.opaque && cornerRadius == 0 && !transparency;
    auto ctx = platform::GraphicsContext::createBitmap({W, H}, opaque, platform::Screen::main().scale());
    if (!ctx) return nullptr;
    ctx->setInterpolationQuality(platform::InterpolationQuality::High);
    if (cornerRadius != 0) ctx->clipToRoundedRect(Rect(0, 0, W, H), cornerRadius, corners);
    ctx->drawImage(image, coverRect(image.size(), {W, H}));
    return ctx->makeImage();
}

std::shared_ptr<Image> VrResizeAndRound::imageResizedToSize(const Image& image, Size size) {
    return imageResizedToSize(image, size, 0, 0, true);
}

std::shared_ptr<Image> VrResizeAndRound::imageResizedToSize(const Image& image, Size size, double cornerRadius) {
    return imageResizedToSize(image, size, cornerRadius, platform::CornerAll, true);
}

std::shared_ptr<Image> VrResizeAndRound::imageResizedToSize(const Image& image, Size size, double cornerRadius,
                                                            bool transparency) {
    return imageResizedToSize(image, size, cornerRadius, platform::CornerAll, transparency);
}

std::shared_ptr<Image> VrResizeAndRound::imageWithMaximumSize(const Image& image, Size size) {
    Size own = image.size();
    if (own.width <= 0 || own.height <= 0) return nullptr;
    // The 1.0 caps the factor: 400x200 into 100x100 takes 0.25 and becomes 100x50, while a smaller
    // image keeps its size.
    double factor = std::min({size.width / own.width, size.height / own.height, 1.0});
    return imageResizedToSize(image, {own.width * factor, own.height * factor}, 0);
}

}  // namespace qy
