#pragma once
// A button: title, title colour, image and background image per state (normal, highlighted,
// selected, disabled and their combinations), falling back to the normal state's values.

#include <map>
#include <optional>
#include <memory>
#include <string>

#include "platform/draw/Image.h"
#include "platform/view/Control.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"

namespace platform {

class GraphicsContext;

enum class ButtonType { Custom, RoundedRect, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    std::string screenLine() const override;
    // The title, else the name of the picture it shows.
    std::string shownText() const override;
    bool isCalled(const std::string& text, bool contains) const override;
    double drawnOpacity() const override;
    void paint(GraphicsContext& ctx) override;
    // Where its title label draws the title.
    std::optional<Rect> titleRect() const override;
    Button();
    explicit Button(Rect frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    std::string className() const override { return "UIButton"; }

    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType t) { m_type = t; }

    void setTitle(std::string title, unsigned state = StateNormal);
    void setTitleColor(Color color, unsigned state = StateNormal);
    void setTitleShadowColor(Color color, unsigned state = StateNormal);
    void setImage(std::shared_ptr<Image> image, unsigned state = StateNormal);
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = StateNormal);
    // The value set for exactly this state, or none.
    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<Color> titleColorForState(unsigned state) const;
    std::shared_ptr<Image> imageForState(unsigned state) const;
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

    // What shows in the current state (falls back to normal).
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;

    // The button's own label and image view (made on first use, laid out by the button).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets e) { m_contentInsets = e; }
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets e) { m_titleInsets = e; }
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets e) { m_imageInsets = e; }
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool on) { m_adjustsImage = on; }
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool on) { m_showsTouch = on; }
    const Color& tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = std::move(c); }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    // The current title, or the current image's name when there is no title.
    std::string dumpText() const override;
    bool dumpsSubviews() const override { return false; }

protected:
    void stateDidChange() override;
    // The label and image view as made so far, for a layout of a subclass (asking titleLabel()
    // or imageView() from a layout would lay out again).
    const std::shared_ptr<Label>& madeTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& madeImageView() const { return m_imageView; }

private:
    void refresh();
    void layOutForAsker();
    template <class V>
    static const V* lookup(const std::map<unsigned, V>& m, unsigned state);

    ButtonType m_type = ButtonType::Custom;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, Color> m_titleShadowColors;
    std::map<unsigned, std::shared_ptr<Image>> m_images;
    std::map<unsigned, std::shared_ptr<Image>> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    // the title as last measured (unbounded width: the width only clips it)
    std::string m_measuredTitle;
    Font m_measuredFont;
    Size m_measuredTitleSize;
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    bool m_adjustsImage = true;
    bool m_showsTouch = false;
    Color m_tint = Color::rgba(0, 122 / 255.0, 1);
};

}  // namespace platform
