#pragma once
// Icons cut from a mask image: a fill image (or colour) shown through the mask's alpha, with
// an optional glow, background and rounded corners.

#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry/Geometry.h"

namespace platform {
class Image;
}

namespace qy {

class VrIcons {
public:
    // `fill` drawn through `mask` (canvas of the mask's size at the screen's scale).
    static std::shared_ptr<platform::Image> applyAlphaFromImage(const platform::Image& fill, const platform::Image& mask,
                                                                std::optional<platform::Color> backgroundColor,
                                                                double glowWidth, platform::Size glowOffset,
                                                                std::optional<platform::Color> glowColor,
                                                                double cornerRadius);
    static std::shared_ptr<platform::Image> applyAlphaFromImage(const platform::Image& fill, const platform::Image& mask,
                                                                double glowWidth, platform::Size offset,
                                                                std::optional<platform::Color> color);
    // The mask filled with the foreground image over a background colour.
    static std::shared_ptr<platform::Image> iconWithForeground(const platform::Image& mask,
                                                               const platform::Image& foreground,
                                                               std::optional<platform::Color> background, double radius);
    // The mask filled with a vertical gradient of the colours (at 0.2 and 0.8) and a dark glow.
    static std::shared_ptr<platform::Image> gradientIconWithRGBColors(const platform::Image& mask,
                                                                      const std::vector<platform::Color>& colors);
    static std::shared_ptr<platform::Image> lightIcon(const platform::Image& mask);
    static std::shared_ptr<platform::Image> grayIcon(const platform::Image& mask);
    static std::shared_ptr<platform::Image> darkIcon(const platform::Image& mask);
};

}  // namespace qy
