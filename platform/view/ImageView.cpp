#include "platform/view/ImageView.h"

namespace platform {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : m_image(std::move(image)) {
    setUserInteractionEnabled(false);
    if (m_image) setFrame(Rect(Point{}, m_image->size()));
}

std::shared_ptr<Image> ImageView::currentImage() const {
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    if (!m_image && !m_animationImages.empty()) return m_animationImages.front();
    return m_image;
}

Size ImageView::sizeThatFits(Size) const {
    auto img = currentImage();
    return img ? img->size() : Size{};
}

std::string ImageView::dumpText() const {
    auto img = currentImage();
    if (!img) return {};
    return img->name.empty() ? "(image)" : img->name;
}

}  // namespace platform
