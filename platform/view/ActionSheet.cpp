/*
 * Keeps the button titles as a plain list and makes views for them only while the sheet is up.
 * Showing puts a dimming view on the window, the sheet inside it, and has the layout stack the
 * title and buttons and place the sheet against the bottom edge. A tap tells the delegate first
 * and then goes through the same dismissal as a call from code, which takes the views away and
 * reports the end. An index means the same place in the titles, the button views and the delegate
 * calls.
 */
#include "platform/view/ActionSheet.h"

#include "platform/view/Keyboard.h"

#include <algorithm>

#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/Window.h"

namespace platform {

namespace {
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
}  // namespace

namespace {
// The sheet's own panel: what it holds is not drawn straight over the page.
void paintPanel(View& sheet) { sheet.setBackgroundColor(Color::white(0.97)); }
}  // namespace

ActionSheet::ActionSheet() : View(Rect(0, 0, 320, 0)) { paintPanel(*this); }

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, 320, 0)), m_title(std::move(title)), m_delegate(std::move(delegate)) {
    paintPanel(*this);
    // The order of these steps fixes the indices: "Delete", then "Copy" and "Move", then "Cancel"
    // become 0, 1, 2 and 3. An empty title adds no button and leaves its index at -1.
    if (!destructiveButtonTitle.empty()) {
        m_destructiveIndex = 0;
        m_buttons.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) m_buttons.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        m_cancelIndex = int(m_buttons.size());
        m_buttons.push_back(std::move(cancelButtonTitle));
    }
}

ActionSheet::~ActionSheet() = default;

// The new button goes to the end, even after a cancel button, so indices already handed out stay
// valid. A sheet not yet shown gets its views in showInView.
int ActionSheet::addButtonWithTitle(std::string title) {
    m_buttons.push_back(std::move(title));
    if (m_visible) layoutButtons();
    return int(m_buttons.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= int(m_buttons.size())) return {};
    return m_buttons[size_t(index)];
}

// Gives null before the first layout and after a dismissal, when no button views exist.
std::shared_ptr<View> ActionSheet::buttonView(int index) const {
    if (index < 0 || index >= int(m_buttonViews.size())) return nullptr;
    return m_buttonViews[size_t(index)];
}

void ActionSheet::layoutButtons() {
    // The old buttons and title must go before the subviews are measured, or they would count as
    // the page's own and push the new ones further down at each layout.
    for (auto& b : m_buttonViews)
        if (b) b->removeFromSuperview();
    m_buttonViews.clear();
    if (m_titleLabel) m_titleLabel->removeFromSuperview();
    m_titleLabel.reset();
    // The page's own subviews (a picker and its bar) keep their frames; the title and the
    // buttons go below the lowest of them.
    double y = 0;
    for (auto& v : subviews()) y = std::max(y, v->frame().maxY());
    y += kGap;
    double w = bounds().width() > 0 ? bounds().width() : 320;
    if (!m_title.empty()) {
        auto l = std::make_shared<Label>(Rect(10, y, w - 20, 30));
        l->setText(m_title);
        l->setFont(Font::system(13));
        l->setTextAlignment(TextAlignment::Center);
        l->setTextColor(Color::gray());
        addSubview(l);
        y += 30 + kGap;
        m_titleLabel = l;
    }
    // The sheet owns its buttons and they own their handlers, so a shared pointer here would keep
    // the sheet alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    m_buttonViews.resize(m_buttons.size());
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        auto b = std::make_shared<Button>(Rect(10, y, w - 20, kButtonHeight));
        b->setTitle(m_buttons[size_t(i)]);
        b->setTitleColor(i == m_destructiveIndex ? Color::red() : Color::rgba(0, 0.48, 1));
        b->setBackgroundColor(Color::white(0.97));
        b->addTarget(nullptr, [weak, i](const std::shared_ptr<Control>&) {
            if (auto v = weak.lock()) std::static_pointer_cast<ActionSheet>(v)->tapButton(i);
        }, TouchUpInside, "sheetButton");
        addSubview(b);
        m_buttonViews[size_t(i)] = b;
        // With a cancel index set, the wider gap follows the last but one button; of three buttons
        // that is i = 1. The others are 1 apart.
        y += kButtonHeight + (i + 2 == int(m_buttons.size()) && m_cancelIndex >= 0 ? kGap : 1);
    }
    y += kGap;
    auto host = m_dimmer;
    // clear of the keyboard's bar, should one be up
    double hostH = std::min(host ? host->bounds().height() : 480, Keyboard::top());
    // Two buttons, one of them the cancel, with no title or page subviews give y = 8 + 44 + 8 + 44
    // + 1 + 8 = 113, so the top is at 367 in a height of 480. A sheet taller than the host starts
    // at 0.
    setFrame(Rect(0, std::max(0.0, hostH - y), w, y));
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (m_visible) return;
    std::shared_ptr<Window> win = view ? view->window() : nullptr;
    if (!win) win = Window::keyWindow();
    if (!win) return;
    // As on the phone, a sheet takes the keyboard away: it stands at the bottom of the screen.
    win->endEditing(true);
    m_dimmer = std::make_shared<View>(win->bounds());
    m_dimmer->setBackgroundColor(Color::black().withAlpha(0.4));
    m_dimmer->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    Rect f = frame();
    setFrame(Rect(0, f.y(), win->bounds().width(), f.height()));
    // Needs the dimmer and the window's width set above, as it reads both.
    layoutButtons();
    m_dimmer->addSubview(shared_from_this());
    win->addSubview(m_dimmer);
    m_visible = true;
}

void ActionSheet::tapButton(int index) {
    if (!m_visible || index < 0 || index >= int(m_buttons.size())) return;
    // Keeps the sheet alive should the delegate drop the last other reference. If the delegate
    // dismisses the sheet itself, the call below finds it no longer visible and returns.
    auto self = shared_from_this();
    if (auto d = std::dynamic_pointer_cast<ActionSheetClickedButton>(m_delegate.lock())) d->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (!m_visible) return;
    auto self = shared_from_this();
    // Cleared before anything else, so a nested call returns at once and the delegate hears of one
    // dismissal per showing.
    m_visible = false;
    removeFromSuperview();
    if (m_dimmer) m_dimmer->removeFromSuperview();
    m_dimmer.reset();
    for (auto& b : m_buttonViews)
        if (b) b->removeFromSuperview();
    m_buttonViews.clear();
    if (auto d = std::dynamic_pointer_cast<ActionSheetDidDismiss>(m_delegate.lock())) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    std::vector<std::shared_ptr<ActionSheet>> out;
    auto win = Window::keyWindow();
    if (!win) return out;
    // Looks exactly two levels down, since showInView puts a sheet in a dimmer and the dimmer on
    // the window.
    for (auto& d : win->subviews())
        for (auto& v : d->subviews())
            if (auto s = std::dynamic_pointer_cast<ActionSheet>(v); s && s->isVisible()) out.push_back(s);
    return out;
}

std::string ActionSheet::dumpText() const { return "sheet:"; }

}  // namespace platform
