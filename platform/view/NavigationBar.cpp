/*
 * Turns the top navigation item into subviews, places them and describes them as text. Setting the
 * items, or a change in one of them, leads to rebuild, which takes out the former button, back and
 * title views, puts in those of the new top item and lays them out at once. Colours are looked up
 * in three steps: the bar's own, then the default shared by all bars, then one chosen by system
 * version. A tap on the back button only runs the action given to the bar, so the item list
 * changes when the owner calls setItems again.
 */
#include "platform/view/NavigationBar.h"
#include "platform/draw/GraphicsContext.h"
#include "platform/view/Painting.h"

#include <algorithm>

#include "platform/core/DeviceProfile.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationItem.h"

namespace platform {

namespace {
// The flags are needed because a colour alone cannot tell "never set" from "set to black", and the
// two differ on systems below 7.
struct Appearance {
    bool set = false;
    Color titleColor = Color::black();
    bool tintSet = false;
    Color tint;
};
bool modernSystem() { return DeviceProfile::current().systemVersionNumber() >= 7; }
// One instance for the whole process, built at the first call, so it does not depend on the order
// in which static objects are initialised.
Appearance& appearance() {
    static Appearance a;
    return a;
}
constexpr double kMargin = 5;
constexpr double kGap = 6;
}  // namespace

// Bars already built are not redrawn here; their labels take the new default at their next
// rebuild, where the colour is read.
void NavigationBar::setDefaultTitleTextColor(Color c) {
    appearance().set = true;
    appearance().titleColor = std::move(c);
}

Color NavigationBar::defaultTitleTextColor() {
    if (appearance().set) return appearance().titleColor;
    return modernSystem() ? Color::black() : Color::white();
}

void NavigationBar::setDefaultTintColor(Color c) {
    appearance().tintSet = true;
    appearance().tint = std::move(c);
}

Color NavigationBar::tintColor() const {
    if (m_hasOwnTint) return m_tint;
    if (appearance().tintSet) return appearance().tint;
    return modernSystem() ? Color::rgba(0, 0.48, 1) : Color::white();
}

void NavigationBar::setTintColor(Color c) {
    // From here on the shared default no longer reaches this bar. The rebuild is needed because
    // the back button takes its colour when it is made.
    m_hasOwnTint = true;
    m_tint = std::move(c);
    rebuild();
}

// A fresh value clears both flags, so lookups fall through to the system's colours. Colours set on
// a single bar stay.
void NavigationBar::resetAppearance() { appearance() = Appearance{}; }

NavigationBar::NavigationBar() : NavigationBar(Rect(0, 20, 320, 44)) {}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
    setAutoresizingMask(FlexibleWidth);
    setBackgroundColor(Color::white(0.97));
}

Color NavigationBar::titleTextColor() const {
    if (m_hasOwnTitleColor) return m_titleColor;
    return defaultTitleTextColor();
}

void NavigationBar::setTitleTextColor(Color c) {
    m_hasOwnTitleColor = true;
    m_titleColor = std::move(c);
    rebuild();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // The old listeners go before the new ones are set: an item in both lists would otherwise end
    // up with none.
    for (auto& old : m_items)
        if (old) old->setChangeListener({});
    m_items = std::move(items);
    // The bar owns the items and the items keep the listener, so a shared pointer here would form
    // a cycle. Until a shared pointer owns the bar this reference is empty and the listeners do
    // nothing.
    std::weak_ptr<View> weak = weak_from_this();
    for (auto& item : m_items) {
        if (!item) continue;
        item->setChangeListener([weak] {
            if (auto v = weak.lock()) std::static_pointer_cast<NavigationBar>(v)->rebuild();
        });
    }
    rebuild();
}

std::string NavigationBar::titleText() const {
    auto top = topItem();
    return top ? top->title() : std::string();
}

// Needs at least two items: with {A, B} the top is B and the back item is A. One left item on B is
// enough to replace the button.
bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    return top && backItem() && top->leftBarButtonItems().empty() && !top->hidesBackButton();
}

// If the previous page is titled "Inbox" and its back item "Mail", the result is "Mail"; without a
// titled back item it is "Inbox", and with neither it is "Back".
std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    if (auto b = back->backBarButtonItem(); b && !b->title().empty()) return b->title();
    if (!back->title().empty()) return back->title();
    return "Back";
}

void NavigationBar::tapBackButton() {
    if (!showsBackButton()) return;
    if (m_backAction) {
        auto action = m_backAction;  // the pop may rebuild the bar and replace this
        action();
    }
}

void NavigationBar::rebuild() {
    // Only views recorded by the last rebuild are taken out, so this must run before the lists are
    // cleared. Subviews added by a derived bar stay.
    for (auto& v : m_leftViews) v->removeFromSuperview();
    for (auto& v : m_rightViews) v->removeFromSuperview();
    if (m_backView) m_backView->removeFromSuperview();
    if (m_titleViewShown) m_titleViewShown->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    m_backView.reset();
    m_titleViewShown.reset();

    auto top = topItem();
    if (!top) return;
    for (auto& item : top->leftBarButtonItems())
        if (auto v = item->view()) m_leftViews.push_back(v);
    for (auto& item : top->rightBarButtonItems())
        if (auto v = item->view()) m_rightViews.push_back(v);
    for (auto& v : m_leftViews) addSubview(v);
    for (auto& v : m_rightViews) addSubview(v);

    if (showsBackButton()) {
        // The width of 80 is not zero, so layoutSubviews keeps it whatever the length of the
        // title.
        auto b = std::make_shared<Button>(Rect(kMargin, 0, 80, 44));
        b->setTitle("‹ " + backButtonTitle());
        b->setTitleColor(tintColor());
        std::weak_ptr<View> weak = weak_from_this();
        b->addTarget(nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto v = weak.lock()) std::static_pointer_cast<NavigationBar>(v)->tapBackButton();
        }, TouchUpInside, "back");
        m_backView = b;
        addSubview(b);
    }

    if (top->titleView()) {
        m_titleViewShown = top->titleView();
    } else {
        auto l = std::make_shared<Label>(Rect(0, 0, 200, 44));
        l->setText(top->title());
        l->setFont(m_titleFont);
        l->setTextColor(titleTextColor());
        l->setTextAlignment(TextAlignment::Center);
        m_titleViewShown = l;
    }
    addSubview(m_titleViewShown);
    layoutSubviews();
}

// Fills from both ends inwards, then centres the title. With a back button of 80 the first left
// view starts at 5 + 80 + 6 = 91.
void NavigationBar::layoutSubviews() {
    double w = bounds().width(), h = bounds().height();
    auto place = [&](const std::shared_ptr<View>& v, double x) {
        Rect f = v->frame();
        // A view without a width is measured, with 44 as the least; one with a width keeps it.
        // Heights are cut to the bar's.
        double vw = f.width() > 0 ? f.width() : std::max(44.0, v->sizeThatFits(Size{0, h}).width);
        double vh = f.height() > 0 ? std::min(f.height(), h) : h;
        v->setFrame(Rect(x, (h - vh) / 2, vw, vh));
        return vw;
    };
    double left = kMargin;
    if (m_backView) left += place(m_backView, left) + kGap;
    for (auto& v : m_leftViews) left += place(v, left) + kGap;
    // The first right item is the outermost. In a bar 320 wide, a first view of 40 gets x = 275
    // and the next one ends at 269.
    double right = w - kMargin;
    for (auto& v : m_rightViews) {
        Rect f = v->frame();
        double vw = f.width() > 0 ? f.width() : 44;
        right -= vw;
        place(v, right);
        right -= kGap;
    }
    if (m_titleViewShown) {
        // Centred on the bar itself, not on the room between the buttons: a title 200 wide in a
        // bar of 320 starts at 60.
        Rect f = m_titleViewShown->frame();
        double tw = f.width() > 0 ? f.width() : 200;
        double th = f.height() > 0 ? std::min(f.height(), h) : h;
        m_titleViewShown->setFrame(Rect((w - tw) / 2, (h - th) / 2, tw, th));
    }
}

// Reads the items rather than the subviews, giving for example "nav: [‹ Inbox] | Mail |" for a
// page without buttons of its own.
std::string NavigationBar::dumpText() const {
    auto top = topItem();
    if (!top) return {};
    std::string out = "nav:";
    if (showsBackButton()) out += " [‹ " + backButtonTitle() + "]";
    // an item whose view the page hid is not drawn, so not listed either
    auto shown = [](const std::shared_ptr<BarButtonItem>& item) {
        auto v = item->view();
        return v && !v->isHidden() && v->alpha() > 0.01;
    };
    for (auto& item : top->leftBarButtonItems())
        if (shown(item)) out += " [" + item->dumpText() + "]";
    out += " | ";
    if (top->titleView()) {
        std::string t = top->titleView()->dumpText();
        // A title view without text, such as a picture, is listed by the item's title.
        out += t.empty() ? top->title() : t;
    } else {
        out += top->title();
    }
    out += " |";
    for (auto& item : top->rightBarButtonItems())
        if (shown(item)) out += " [" + item->dumpText() + "]";
    return out;
}

void NavigationBar::paint(GraphicsContext& ctx) {
    // A bar tint equal to the initial 0.97 white counts as not set, and the view's background
    // colour is used in its place.
    Color tint = barTintColor() == Color::white(0.97) ? backgroundColor() : barTintColor();
    paint::barBackground(ctx, *this, backgroundImage(), tint, false);
}

}  // namespace platform
