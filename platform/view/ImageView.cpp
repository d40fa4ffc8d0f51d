/*
 * Picks one image to show and takes the fitting size, the dump text and the drawing from that same
 * choice, so the three agree. Each constructor turns user interaction off.
 */
#include "platform/view/ImageView.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

namespace platform {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : m_image(std::move(image)) {
    setUserInteractionEnabled(false);
    if (m_image) setFrame(Rect(Point{}, m_image->size()));
}

std::shared_ptr<Image> ImageView::currentImage() const {
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    // Without a plain image the first animation frame stands in, whether or not the view is
    // animating.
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

void ImageView::paint(GraphicsContext& ctx) {
    ImageView& iv = *this;
    auto img = iv.currentImage();
    if (!img) return;
    Rect b = iv.bounds();
    if (img->missing) {
        paint::missingImage(ctx, b, img->name);
        return;
    }
    // A stretchable image fills the bounds whatever the content mode; others are placed by the
    // mode from their own size.
    ctx.drawImage(*img, img->isStretchable() ? b : paint::imageRectForContentMode(iv.contentMode(), img->size(), b));
}

}  // namespace platform
