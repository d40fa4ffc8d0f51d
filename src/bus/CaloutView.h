#pragma once
// A callout for a map marker: five pieces of picture and a title. No page creates one yet; its
// parts are set from outside, and it tells how wide a title needs it to be.

#include <memory>
#include <optional>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/View.h"

namespace qy {

class CaloutView : public platform::View {
    QY_VIEW_CLASS(CaloutView, platform::View)
public:
    static constexpr float kMinimumWidth = 79.0f;

    explicit CaloutView(platform::Rect frame = {}) : View(frame) {}

    // The width for a title: one line height of the bold 13-point system font per character,
    // never less than kMinimumWidth (which is also the width without a title).
    static float caltWithFixed(const std::optional<std::string>& text);
    // Kept as it is: the title label is set by whoever fills the callout.
    void setCaloutTitle(const std::optional<std::string>&) {}

    const std::shared_ptr<platform::ImageView>& leftImage() const { return m_leftImage; }
    void setLeftImage(std::shared_ptr<platform::ImageView> v) { m_leftImage = std::move(v); }
    const std::shared_ptr<platform::ImageView>& leftMImage() const { return m_leftMImage; }
    void setLeftMImage(std::shared_ptr<platform::ImageView> v) { m_leftMImage = std::move(v); }
    const std::shared_ptr<platform::ImageView>& middleImage() const { return m_middleImage; }
    void setMiddleImage(std::shared_ptr<platform::ImageView> v) { m_middleImage = std::move(v); }
    const std::shared_ptr<platform::ImageView>& rightMImage() const { return m_rightMImage; }
    void setRightMImage(std::shared_ptr<platform::ImageView> v) { m_rightMImage = std::move(v); }
    const std::shared_ptr<platform::ImageView>& rightImage() const { return m_rightImage; }
    void setRightImage(std::shared_ptr<platform::ImageView> v) { m_rightImage = std::move(v); }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    void setTitleLabel(std::shared_ptr<platform::Label> v) { m_titleLabel = std::move(v); }

private:
    std::shared_ptr<platform::ImageView> m_leftImage, m_leftMImage, m_middleImage, m_rightMImage, m_rightImage;
    std::shared_ptr<platform::Label> m_titleLabel;
};

}  // namespace qy
