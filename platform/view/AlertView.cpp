/*
 * Lays out an alert box and takes the alert from showing to dismissal. show() sizes the view to
 * the key window, build() fills in a fresh box, and a button tap goes through tapButton() to
 * dismissWithClickedButtonIndex(), which takes the view off the window. The visible flag gates
 * this path: showing twice or dismissing twice does nothing, and adding a button or changing the
 * style rebuilds the box only while the alert is up. Button indices are positions in the title
 * list, whatever order the buttons are drawn in.
 */
#include "platform/view/AlertView.h"

#include "platform/view/Keyboard.h"

#include <algorithm>

#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"

namespace platform {

namespace {
constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
}  // namespace

AlertView::AlertView() : View(Rect(0, 0, 320, 480)) {}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, 320, 480)), m_title(std::move(title)), m_message(std::move(message)), m_delegate(std::move(delegate)) {
    // An empty cancel title means no cancel button: the cancel index stays -1 and the other
    // buttons start at 0. With "Cancel" and two others, the indices are 0, 1 and 2.
    if (!cancelButtonTitle.empty()) {
        m_buttons.push_back(std::move(cancelButtonTitle));
        m_cancelIndex = 0;
    }
    for (auto& t : otherButtonTitles) m_buttons.push_back(std::move(t));
}

AlertView::~AlertView() = default;

// Appends, so the indices already handed out stay valid.
int AlertView::addButtonWithTitle(std::string title) {
    m_buttons.push_back(std::move(title));
    if (m_visible) build();
    return int(m_buttons.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= int(m_buttons.size())) return {};
    return m_buttons[size_t(index)];
}

// With a cancel button alone, first is 1 and the size is 1, so the answer is -1; with no buttons
// it is -1 too.
int AlertView::firstOtherButtonIndex() const {
    int first = m_cancelIndex == 0 ? 1 : 0;
    return first < int(m_buttons.size()) ? first : -1;
}

// Makes new fields even when the style is the same as before, so references to the old ones no
// longer match textFieldAtIndex().
void AlertView::setAlertViewStyle(AlertViewStyle style) {
    m_style = style;
    m_fields.clear();
    auto field = [](const std::string& placeholder, bool secure) {
        auto f = std::make_shared<TextField>(Rect(0, 0, kBoxWidth - 30, 29));
        f->setPlaceholder(placeholder);
        f->setSecureTextEntry(secure);
        f->setBorderStyle(TextBorderStyle::Line);
        return f;
    };
    switch (style) {
    case AlertViewStyle::Default: break;
    case AlertViewStyle::SecureTextInput: m_fields.push_back(field("", true)); break;
    case AlertViewStyle::PlainTextInput: m_fields.push_back(field("", false)); break;
    case AlertViewStyle::LoginAndPasswordInput:
        m_fields.push_back(field("Login", false));
        m_fields.push_back(field("Password", true));
        break;
    }
    if (m_visible) build();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    if (index < 0 || index >= int(m_fields.size())) return nullptr;
    return m_fields[size_t(index)];
}

std::shared_ptr<View> AlertView::buttonView(int index) const {
    if (index < 0 || index >= int(m_buttonViews.size())) return nullptr;
    return m_buttonViews[size_t(index)];
}

// Starts over with a new box rather than adjusting the old one, but puts the same text field
// objects in it. The offset y runs down the box as parts are added and ends up as the box's
// height.
void AlertView::build() {
    if (m_box) m_box->removeFromSuperview();
    m_buttonViews.clear();
    Rect area = bounds();
    auto box = std::make_shared<View>(Rect(0, 0, kBoxWidth, 100));
    box->setBackgroundColor(Color::white(0.97));
    box->layer().cornerRadius = 7;
    double y = 18;
    auto addLabel = [&](const std::string& text, Font font) {
        if (text.empty()) return;
        auto l = std::make_shared<Label>(Rect(15, y, kBoxWidth - 30, 0));
        l->setText(text);
        l->setFont(font);
        l->setNumberOfLines(0);
        l->setTextAlignment(TextAlignment::Center);
        // Measured at the fixed width with ample height, so long text wraps and the box grows. A
        // title 21 high moves y from 18 to 45, counting the gap of 6.
        Size s = l->sizeThatFits(Size{kBoxWidth - 30, 10000});
        l->setFrame(Rect(15, y, kBoxWidth - 30, std::max(s.height, font.size + 4)));
        box->addSubview(l);
        y += l->frame().height() + 6;
    };
    addLabel(m_title, Font::boldSystem(17));
    addLabel(m_message, Font::system(13));
    for (auto& f : m_fields) {
        f->setFrame(Rect(15, y + 4, kBoxWidth - 30, 29));
        box->addSubview(f);
        y += 37;
    }
    y += 12;
    // The alert holds the box, the box its buttons and the buttons these handlers, so a strong
    // pointer here would keep the alert alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    auto makeButton = [&](int index, Rect frame) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(m_buttons[size_t(index)]);
        b->setTitleColor(Color::rgba(0, 0.48, 1));
        if (index == m_cancelIndex) b->titleLabel()->setFont(Font::boldSystem(17));
        b->addTarget(nullptr, [weak, index](const std::shared_ptr<Control>&) {
            if (auto v = weak.lock()) std::static_pointer_cast<AlertView>(v)->tapButton(index);
        }, TouchUpInside, "alertButton");
        box->addSubview(b);
        return b;
    };
    // Sized first because the stacked layout creates the buttons out of index order, while
    // buttonView() looks them up by index.
    m_buttonViews.resize(m_buttons.size());
    if (m_buttons.size() == 2) {
        // two buttons share one row, the cancel button on the left
        for (int i = 0; i < 2; ++i) m_buttonViews[size_t(i)] = makeButton(i, Rect(kBoxWidth / 2 * i, y, kBoxWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // stacked, the cancel button last as the platform shows it
        std::vector<int> order;
        for (int i = 0; i < int(m_buttons.size()); ++i)
            if (i != m_cancelIndex) order.push_back(i);
        // With cancel at 0 and two others, the order is 1, 2, 0, and the three rows add 132 to y.
        if (m_cancelIndex >= 0) order.push_back(m_cancelIndex);
        for (int i : order) {
            m_buttonViews[size_t(i)] = makeButton(i, Rect(0, y, kBoxWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // centred in what the keyboard and its bar leave of the screen
    const double free = std::min(area.height(), Keyboard::top());
    // Here y is the full height. With 480 free and a box 200 high the top is 140; with 220 free
    // the centred top would be 10, so it is held at 20.
    box->setFrame(Rect((area.width() - kBoxWidth) / 2, std::max(20.0, (free - y) / 2), kBoxWidth, y));
    box->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    m_box = box;
    addSubview(box);
}

// The alert must be owned by a shared_ptr, or shared_from_this() throws. The delegate is told
// before build(), so titles, buttons or fields it changes then are in the first layout. The frame
// is also set before build(), which reads bounds() to centre the box.
void AlertView::show() {
    auto win = Window::keyWindow();
    if (!win || m_visible) return;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = std::dynamic_pointer_cast<AlertViewWillPresent>(m_delegate.lock())) d->willPresentAlertView(*this);
    setFrame(win->bounds());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setBackgroundColor(Color::black().withAlpha(0.4));
    build();
    win->addSubview(self);
    m_visible = true;
}

void AlertView::tapButton(int index) {
    if (!m_visible || index < 0 || index >= int(m_buttons.size())) return;
    // Keeps the alert alive if the delegate drops its last outside reference during the callback.
    auto self = shared_from_this();
    // Sent while the alert still counts as visible. If the delegate dismisses it here, the
    // dismissal below returns at once and did-dismiss is sent only once.
    if (auto d = std::dynamic_pointer_cast<AlertViewClickedButton>(m_delegate.lock())) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (!m_visible) return;
    auto self = shared_from_this();
    // Cleared before any outside call, so a nested dismissal or tap has no effect.
    m_visible = false;
    // Gives up focus only when it lies inside this alert; a field elsewhere keeps it.
    if (auto f = View::currentFirstResponder(); f && f->isDescendantOf(this)) f->resignFirstResponder();
    removeFromSuperview();
    // The index is passed on unchecked, so a caller dismissing in code may give one that matches
    // no button.
    if (auto d = std::dynamic_pointer_cast<AlertViewDidDismiss>(m_delegate.lock())) d->alertViewDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> out;
    auto win = Window::keyWindow();
    if (!win) return out;
    // Looks at the window's direct subviews only, which is where show() puts alerts.
    for (auto& v : win->subviews())
        if (auto a = std::dynamic_pointer_cast<AlertView>(v); a && a->isVisible()) out.push_back(a);
    return out;
}

std::string AlertView::dumpText() const { return "alert:"; }

}  // namespace platform
