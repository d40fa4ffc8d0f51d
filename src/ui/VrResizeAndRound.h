#pragma once
// Resizing an image to cover a size (cut, never letterboxed) with optionally rounded corners.
// Corner bits as platform::RectCorner: 1 top left, 2 top right, 16 bottom right, 32 bottom left.

#include <memory>

#include "platform/geometry/Geometry.h"

namespace platform {
class Image;
}

namespace qy {

class VrResizeAndRound {
public:
    // None for an empty image or size.
    static std::shared_ptr<platform::Image> imageResizedToSize(const platform::Image& image, platform::Size size,
                                                               double cornerRadius, unsigned corners, bool transparency);
    static std::shared_ptr<platform::Image> imageResizedToSize(const platform::Image& image, platform::Size size);
    static std::shared_ptr<platform::Image> imageResizedToSize(const platform::Image& image, platform::Size size,
                                                               double cornerRadius);
    static std::shared_ptr<platform::Image> imageResizedToSize(const platform::Image& image, platform::Size size,
                                                               double cornerRadius, bool transparency);
    // Shrinks to fit inside the size, keeping the proportions; never enlarges.
    static std::shared_ptr<platform::Image> imageWithMaximumSize(const platform::Image& image, platform::Size size);
    // Where the image lands on a canvas of that size (the cover rule), for callers and tests.
    static platform::Rect coverRect(platform::Size imageSize, platform::Size canvas);
};

}  // namespace qy
