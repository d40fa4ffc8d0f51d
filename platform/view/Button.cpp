/*
 * Resolves a button's look from maps keyed by state and shows it through a label and an image view
 * that are made only when there is something to show or someone asks. Setters and state changes
 * lead to refresh(), which copies the current values into those two views and marks the button for
 * layout. layoutSubviews() then places them side by side, image first, inside the content insets.
 * paint() itself draws only the background image and the touch highlight.
 */
#include "platform/view/Button.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

#include "platform/geometry/TextMetrics.h"

namespace platform {

Button::Button() = default;

Button::Button(Rect frame) : Control(frame) {}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    b->m_type = type;
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::ContactAdd)
        b->setFrame(Rect(0, 0, 22, 22));
    return b;
}

template <class V>
const V* Button::lookup(const std::map<unsigned, V>& m, unsigned state) {
    // the exact state, else the normal state's value, as the platform falls back
    auto it = m.find(state);
    // The whole state value is the key, so a button both highlighted and selected does not pick up
    // a value set for selected alone; it goes straight to the normal one. The pointer refers into
    // the map and lasts only until that entry is erased.
    if (it != m.end()) return &it->second;
    it = m.find(StateNormal);
    return it != m.end() ? &it->second : nullptr;
}

void Button::setTitle(std::string title, unsigned state) {
    // An empty title is stored like any other, so it blanks this state instead of falling back to
    // the normal title.
    m_titles[state] = std::move(title);
    refresh();
}

void Button::setTitleColor(Color color, unsigned state) {
    m_titleColors[state] = std::move(color);
    refresh();
}

void Button::setTitleShadowColor(Color color, unsigned state) { m_titleShadowColors[state] = std::move(color); }

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    // A null image erases the entry, so the state falls back to the normal image again and the map
    // holds no null pointers.
    if (image) m_images[state] = std::move(image);
    else m_images.erase(state);
    refresh();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image) m_backgroundImages[state] = std::move(image);
    else m_backgroundImages.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    auto it = m_titles.find(state);
    // No fallback here: nullopt means nothing was set for this state, which differs from a title
    // set to empty.
    if (it == m_titles.end()) return std::nullopt;
    return it->second;
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    auto it = m_titleColors.find(state);
    if (it == m_titleColors.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
    auto it = m_images.find(state);
    return it == m_images.end() ? nullptr : it->second;
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    auto it = m_backgroundImages.find(state);
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

std::string Button::currentTitle() const {
    auto t = lookup(m_titles, state());
    return t ? *t : std::string();
}

Color Button::currentTitleColor() const {
    if (auto c = lookup(m_titleColors, state())) return *c;
    // With no colour set, a Custom button uses white even when disabled; the other types use the
    // tint, or gray while disabled.
    if (m_type == ButtonType::Custom) return Color::white();
    return isEnabled() ? m_tint : Color::gray();
}

std::shared_ptr<Image> Button::currentImage() const {
    auto i = lookup(m_images, state());
    return i ? *i : nullptr;
}

std::shared_ptr<Image> Button::currentBackgroundImage() const {
    auto i = lookup(m_backgroundImages, state());
    return i ? *i : nullptr;
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!m_titleLabel) {
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setFont(Font::boldSystem(15));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setBackgroundColor(Color::clear());
        addSubview(m_titleLabel);
        // refresh() calls titleLabel() when the label is missing. m_titleLabel is already set by
        // now, so the recursion ends here and the new label gets its text and colour before it is
        // returned.
        refresh();
    }
    layOutForAsker();
    return m_titleLabel;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        // under the title
        insertSubview(m_imageView, 0);
        refresh();
    }
    layOutForAsker();
    return m_imageView;
}

void Button::layOutForAsker() {
    // Whoever asks for the label or image view sees them where they will be drawn; and may
    // change them (a font), so the button looks again before it is drawn (its measured title
    // is kept while title, font and width stay the same).
    if (needsLayout()) layoutSubviews();
    setNeedsLayout();
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
    std::string title = currentTitle();
    // With a title and an image both new, the calls nest: titleLabel() refreshes, that refresh
    // calls imageView(), and the innermost refresh fills both views. Each outer call returns early
    // because the work is done. An empty title makes no label, and a label already made is hidden,
    // not removed.
    if (!title.empty() && !m_titleLabel) {
        titleLabel();
        return;  // titleLabel() refreshed
    }
    auto img = currentImage();
    if (img && !m_imageView) {
        imageView();
        return;
    }
    if (m_titleLabel) {
        m_titleLabel->setText(title);
        m_titleLabel->setTextColor(currentTitleColor());
        m_titleLabel->setHidden(title.empty());
    }
    if (m_imageView) {
        m_imageView->setImage(img);
        m_imageView->setHidden(!img);
    }
    // Laid out once before it is drawn or asked, not at every setter.
    setNeedsLayout();
}

Size Button::sizeThatFits(Size) const {
    // The proposed size is ignored. Widths add up and the taller part sets the height: a 20 by 20
    // image, a 40 by 18 title and insets of 5 on each side give 70 by 30.
    double w = m_contentInsets.left + m_contentInsets.right, h = 0;
    if (auto img = currentImage()) {
        w += img->size().width;
        h = img->size().height;
    }
    std::string title = currentTitle();
    if (!title.empty()) {
        // Before a label exists this must be the font titleLabel() will give it, or the fitted
        // size would not match the drawn title.
        Font f = m_titleLabel ? m_titleLabel->font() : Font::boldSystem(15);
        Size t = TextMetrics::measure(title, f, {}, LineBreakMode::Clip, 1);
        w += t.width;
        h = std::max(h, t.height);
    }
    // w already includes the horizontal insets, so the background's size counts only when they add
    // up to 0 as well.
    if (w == 0 && h == 0)
        if (auto bg = currentBackgroundImage()) return bg->size();
    return {w, h + m_contentInsets.top + m_contentInsets.bottom};
}

void Button::layoutSubviews() {
    Rect b = bounds();
    Rect content(b.x() + m_contentInsets.left, b.y() + m_contentInsets.top,
                 b.width() - m_contentInsets.left - m_contentInsets.right,
                 b.height() - m_contentInsets.top - m_contentInsets.bottom);
    Size imgSize{};
    if (m_imageView && m_imageView->image()) {
        imgSize = m_imageView->image()->size();
        // The image takes its width first and the title gets what is left: in a content width of
        // 100, an image of 30 cuts a title of 90 down to 70.
        imgSize.width = std::min(imgSize.width, std::max(0.0, content.width()));
        imgSize.height = std::min(imgSize.height, std::max(0.0, content.height()));
    }
    Size titleSize{};
    bool hasTitle = m_titleLabel && !m_titleLabel->text().empty();
    if (hasTitle) {
        // measured again only when the title or its font changed
        if (m_measuredTitle != m_titleLabel->text() || !(m_measuredFont == m_titleLabel->font())) {
            m_measuredTitle = m_titleLabel->text();
            m_measuredFont = m_titleLabel->font();
            m_measuredTitleSize = TextMetrics::measure(m_measuredTitle, m_measuredFont, {}, LineBreakMode::Clip, 1);
        }
        // The cache keeps the unclipped size and only this copy is clipped, so a wider frame later
        // needs no new measuring.
        titleSize = m_measuredTitleSize;
        titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imgSize.width));
        titleSize.height = std::min(std::max(titleSize.height, 0.0), std::max(0.0, content.height()));
    }
    double total = imgSize.width + titleSize.width;
    double x = content.x();
    // Fill starts at the left edge like Left; the difference comes below, where the label is
    // widened.
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center: x = content.midX() - total / 2; break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: break;
    }
    // Image and title are aligned vertically each by its own height, so a short title is centred
    // beside a tall image.
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top: return content.y();
        case ContentVerticalAlignment::Bottom: return content.maxY() - h;
        default: return content.midY() - h / 2;
        }
    };
    if (m_imageView) {
        // Image and title insets move the view without resizing it, by the full difference of
        // opposite sides: left 10 and right 4 shift it 6 to the right. The content insets, in
        // contrast, shrink the area.
        Rect r(x + m_imageInsets.left - m_imageInsets.right, yFor(imgSize.height) + m_imageInsets.top - m_imageInsets.bottom,
               imgSize.width, imgSize.height);
        m_imageView->setFrame(r);
    }
    if (m_titleLabel) {
        double tw = contentHorizontalAlignment() == ContentHorizontalAlignment::Fill
                        ? std::max(0.0, content.maxX() - x - imgSize.width)
                        : titleSize.width;
        Rect r(x + imgSize.width + m_titleInsets.left - m_titleInsets.right,
               yFor(titleSize.height) + m_titleInsets.top - m_titleInsets.bottom, tw, titleSize.height);
        m_titleLabel->setFrame(r);
    }
}

std::string Button::dumpText() const {
    std::string t = currentTitle();
    if (!t.empty()) return t;
    if (auto img = currentImage(); img && !img->name.empty()) return img->name;
    if (auto bg = currentBackgroundImage(); bg && !bg->name.empty()) return bg->name;
    return {};
}

void Button::paint(GraphicsContext& ctx) {
    Button& button = *this;
    // Title and image are the button's own label and image view (subviews); the state's
    // background image lies under them.
    if (auto bg = button.currentBackgroundImage()) paint::imageIn(ctx, bg, button.bounds());
    if (button.isHighlighted() && button.showsTouchWhenHighlighted()) {
        ctx.saveState();
        ctx.setFillColor(Color::white(1, 0.5));
        ctx.beginPath();
        // The circle is 40 across whatever the button's size, so on a button 30 high it reaches 5
        // past the top and bottom edges.
        ctx.addEllipse(Rect(button.bounds().midX() - 20, button.bounds().midY() - 20, 40, 40));
        ctx.fillPath();
        ctx.restoreState();
    }
}

std::optional<Rect> Button::titleRect() const {
    if (!m_titleLabel || m_titleLabel->isHidden() || m_titleLabel->text().empty()) return std::nullopt;
    auto r = m_titleLabel->titleRect();
    if (!r) return std::nullopt;
    const Rect f = m_titleLabel->frame();
    // The label answers in its own bounds coordinates; taking off the bounds origin and adding the
    // frame origin turns that into the button's coordinates.
    return r->offset(f.x() - m_titleLabel->bounds().x(), f.y() - m_titleLabel->bounds().y());
}

std::string Button::screenLine() const {
    std::string t = dumpText();
    return t.empty() ? t : withState("[" + t + "]");
}

std::string Button::shownText() const {
    // a button that shows only a picture is known by the picture's name, as the dump shows it
    if (!currentTitle().empty()) return currentTitle();
    // The first image found decides, even if its name is empty, whereas dumpText() passes over an
    // unnamed image and tries the background.
    if (auto img = currentImage()) return img->name;
    if (auto img = currentBackgroundImage()) return img->name;
    return {};
}

bool Button::isCalled(const std::string& text, bool contains) const {
    if (saysText(currentTitle(), text, contains)) return true;
    // The normal title is tried too, so a button whose title changes when selected or disabled can
    // still be found by its usual one.
    auto normal = titleForState(StateNormal);
    if (normal && saysText(*normal, text, contains)) return true;
    return saysText(shownText(), text, contains);
}

double Button::drawnOpacity() const {
    // a button given its own disabled look shows that instead of a dimmed normal one
    if (isEnabled() || imageForState(StateDisabled) || backgroundImageForState(StateDisabled) ||
        titleColorForState(StateDisabled))
        return 1;
    return kDisabledOpacity;
}

}  // namespace platform
