/*
 * Draws icons by filling a mask's shape in a bitmap context. The helpers all end in the longer
 * applyAlphaFromImage: iconWithForeground hands over a ready picture, while the gradient helpers
 * first render a gradient layer with VrImages::imageFromLayer and use the result as the fill. The
 * light, gray and dark icons differ only in their pair of colours. The result is null when no
 * bitmap context can be made.
 */
#include "ui/VrIcons.h"

#include "platform/draw/GraphicsContext.h"
#include "platform/draw/Image.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "ui/VrImages.h"

namespace qy {

using platform::Color;
using platform::Image;
using platform::Rect;

std::shared_ptr<Image> VrIcons::applyAlphaFromImage(const Image& fill, const Image& mask,
                                                    std::optional<Color> backgroundColor, double glowWidth,
                                                    platform::Size glowOffset, std::optional<Color> glowColor,
                                                    double cornerRadius) {
    platform::Size size = mask.size();
    // The canvas can be opaque only if the background covers all of it; rounded corners leave
    // parts unpainted, which need alpha.
    bool opaque = cornerRadius == 0 && backgroundColor.has_value();
    auto ctx = platform::GraphicsContext::createBitmap(size, opaque, platform::Screen::main().scale());
    if (!ctx) return nullptr;
    Rect all(0, 0, size.width, size.height);
    // Our contexts draw images upright with y growing downward, so no flip is needed here.
    if (cornerRadius != 0) ctx->clipToRoundedRect(all, cornerRadius);
    Color fillColor = Color::black();
    // The rounded clip is already in force, so the background gets the round corners too.
    if (backgroundColor) {
        ctx->setFillColor(*backgroundColor);
        ctx->fillRect(all);
        fillColor = *backgroundColor;
    }
    // Set before the transparency layer begins, so the glow is cast once by the finished shape.
    // Set inside, it would be cast by each drawing and cut off by the mask.
    if (glowWidth != 0 && glowColor) ctx->setShadow(glowOffset, glowWidth, *glowColor);
    ctx->beginTransparencyLayer();
    // The mask clips only what is drawn inside the layer; the background painted before it stays
    // whole.
    ctx->clipToMask(all, mask);
    ctx->setFillColor(fillColor);
    // A solid base under the picture: where `fill` is translucent, the background colour shows
    // through, or black when there is none.
    ctx->fillRect(all);
    ctx->drawImage(fill, all);
    ctx->endTransparencyLayer();
    return ctx->makeImage();
}

std::shared_ptr<Image> VrIcons::applyAlphaFromImage(const Image& fill, const Image& mask, double glowWidth,
                                                    platform::Size offset, std::optional<Color> color) {
    return applyAlphaFromImage(fill, mask, std::nullopt, glowWidth, offset, color, 0);
}

std::shared_ptr<Image> VrIcons::iconWithForeground(const Image& mask, const Image& foreground,
                                                   std::optional<Color> background, double radius) {
    return applyAlphaFromImage(foreground, mask, background, 0, {0, 0}, std::nullopt, radius);
}

std::shared_ptr<Image> VrIcons::gradientIconWithRGBColors(const Image& mask, const std::vector<Color>& colors) {
    platform::Layer gradient;
    gradient.frame = Rect(0, 0, mask.size().width, mask.size().height);
    gradient.isGradient = true;
    gradient.gradientColors = colors;
    // Two stops for two colours: on a mask 50 points high, the blend runs from 10 to 40 and the
    // ends stay plain.
    gradient.gradientLocations = {0.2, 0.8};
    auto fill = VrImages::imageFromLayer(gradient);
    // A mask of zero size ends here, since its layer has an empty frame.
    if (!fill) return nullptr;
    return applyAlphaFromImage(*fill, mask, 2, {0, 1}, Color::rgba(0, 0, 0, 0.6));
}

std::shared_ptr<Image> VrIcons::lightIcon(const Image& mask) {
    return gradientIconWithRGBColors(mask, {Color::white(1), Color::white(0.7)});
}

std::shared_ptr<Image> VrIcons::grayIcon(const Image& mask) {
    return gradientIconWithRGBColors(mask, {Color::white(0.7), Color::white(0.4)});
}

std::shared_ptr<Image> VrIcons::darkIcon(const Image& mask) {
    return gradientIconWithRGBColors(mask, {Color::white(0.4), Color::white(0.2)});
}

}  // namespace qy
