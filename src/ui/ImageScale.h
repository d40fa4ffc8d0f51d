#pragma once
// Composing images on canvases at scale 1: stretching, writing a text over a picture,
// pasting pictures into rectangles given as text ("{{x, y}, {w, h}}").

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/geometry/Geometry.h"

namespace platform {
class Image;
}

namespace qy {

class ImageScale {
public:
    static std::shared_ptr<platform::Image> scaleToSize(const platform::Image& image, platform::Size size);
    // The image with a non-empty text written at the point.
    static std::shared_ptr<platform::Image> fixedImageWithString(const platform::Image& image, const std::string& text,
                                                                 const platform::Font& font, platform::Point point,
                                                                 const platform::Color& color);
    // The image with `other` drawn into the rectangle; the receiver itself when other is none.
    static std::shared_ptr<platform::Image> fixedImage(const std::shared_ptr<platform::Image>& image,
                                                       const std::shared_ptr<platform::Image>& other, platform::Rect rect);
    // The rectangle in the text at that index of a list of texts; the zero rectangle when
    // there is none (no list, index out of range, not text, unreadable).
    static platform::Rect rectFromArray(const platform::Value& list, int64_t index);
    // "{{x, y}, {w, h}}" → rectangle; none when unreadable.
    static std::optional<platform::Rect> rectFromString(const std::string& text);
    // Each image drawn into its rectangle on a transparent canvas just big enough for all of
    // them; images without a rectangle are left out. None for no images.
    static std::shared_ptr<platform::Image> fixedImages(const std::vector<std::shared_ptr<platform::Image>>& images,
                                                        const platform::Value& rects);
};

}  // namespace qy
