#pragma once
// Shows an image (named bundle images keep their name for the screen dump). Does not take
// touches by default.

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/view/View.h"

namespace platform {

class GraphicsContext;

class ImageView : public View {
public:
    std::string screenLine() const override {
        std::string t = dumpText();
        return t.empty() ? t : "<" + t + ">";
    }
    void paint(GraphicsContext& ctx) override;
    ImageView();
    explicit ImageView(Rect frame);
    // Sized to the image, at the origin.
    explicit ImageView(std::shared_ptr<Image> image);
    std::string className() const override { return "UIImageView"; }

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image) { m_highlightedImage = std::move(image); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on) { m_highlighted = on; }
    // The image shown now (the highlighted one while highlighted, when there is one).
    std::shared_ptr<Image> currentImage() const;

    // Frame-by-frame images (kept for the renderer; the first one shows when not animating).
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { m_animationImages = std::move(images); }
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double s) { m_animationDuration = s; }
    void startAnimating() { m_animating = true; }
    void stopAnimating() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

    Size sizeThatFits(Size size) const override;
    // The image's name ("" without an image; "(image)" for one made in code).
    std::string dumpText() const override;

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    std::vector<std::shared_ptr<Image>> m_animationImages;
    double m_animationDuration = 0;
    bool m_animating = false;
};

}  // namespace platform
