/*
 * Shows a title, a message, fields and actions as a centred alert or a bottom sheet. Loading the
 * view registers the controller and builds the panel; an action or field added later builds it
 * anew. A sheet too tall for the screen gets a scrolling list that makes and drops its row buttons
 * as it moves. Button taps and taps from code meet in tapActionAtIndex, which dismisses and then
 * runs the action. Indices follow the displayed order, not always the order of adding.
 */
#include "platform/view/AlertController.h"

#include "platform/view/Keyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/view/Button.h"
#include "platform/view/Label.h"
#include "platform/view/Screen.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextField.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace platform {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kSheetTop = 20;  // a sheet stays below the status bar
constexpr double kSheetFoot = 8;

// Weak entries, so being listed keeps no controller alive; expired ones are dropped in
// visibleAlertControllers.
std::vector<std::weak_ptr<AlertController>>& liveControllers() {
    static std::vector<std::weak_ptr<AlertController>> live;
    return live;
}
}  // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : m_message(std::move(message)), m_style(style) {
    setTitle(std::move(title));
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (!action) return;
    m_actions.push_back(std::move(action));
    // Before the view is loaded the action is only stored, since viewDidLoad builds the panel from
    // the whole list.
    if (isViewLoaded()) buildChrome();
}

// An alert keeps the order of adding. A sheet moves its first cancel to the end, so Cancel, A, B
// become A, B, Cancel; a second cancel stays among the others.
std::vector<std::shared_ptr<AlertAction>> AlertController::actions() const {
    if (m_style == AlertControllerStyle::Alert) return m_actions;
    std::vector<std::shared_ptr<AlertAction>> out;
    std::shared_ptr<AlertAction> cancel;
    for (auto& a : m_actions) {
        if (a->style() == AlertActionStyle::Cancel && !cancel) cancel = a;
        else out.push_back(a);
    }
    if (cancel) out.push_back(cancel);
    return out;
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (m_style != AlertControllerStyle::Alert) return;
    auto f = std::make_shared<TextField>(Rect(0, 0, kAlertWidth - 30, 29));
    f->setBorderStyle(TextBorderStyle::Line);
    // Runs before the field is placed, so a frame set here is replaced in buildChrome.
    if (configure) configure(*f);
    m_fields.push_back(f);
    if (isViewLoaded()) buildChrome();
}

void AlertController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::black().withAlpha(0.4));
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
}

void AlertController::viewDidLoad() {
    liveControllers().push_back(std::static_pointer_cast<AlertController>(shared_from_this()));
    buildChrome();
}

// Also null for a row of a scrolling sheet that is too far out of view to have a button.
std::shared_ptr<View> AlertController::actionView(int index) const {
    if (index < 0 || index >= int(m_actionViews.size())) return nullptr;
    return m_actionViews[size_t(index)];
}

void AlertController::buildChrome() {
    auto root = view();
    if (m_panel) m_panel->removeFromSuperview();
    m_actionViews.clear();
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    // above the keyboard and its bar when a field is being edited
    double W = root->bounds().width(), H = std::min(root->bounds().height(), Keyboard::top());
    double pw = sheet ? W - 16 : kAlertWidth;
    auto panel = std::make_shared<View>(Rect(0, 0, pw, 100));
    panel->setBackgroundColor(Color::white(0.97));
    panel->layer().cornerRadius = sheet ? 13 : 7;
    // The bottom edge of what has been placed so far; each part moves it down, and it ends as the
    // panel's height.
    double y = 12;
    auto addLabel = [&](const std::string& text, Font font) {
        if (text.empty()) return;
        auto l = std::make_shared<Label>(Rect(15, y, pw - 30, 0));
        l->setText(text);
        l->setFont(font);
        l->setNumberOfLines(0);
        l->setTextAlignment(TextAlignment::Center);
        Size s = l->sizeThatFits(Size{pw - 30, 10000});
        l->setFrame(Rect(15, y, pw - 30, std::max(s.height, font.size + 4)));
        panel->addSubview(l);
        y += l->frame().height() + 6;
    };
    addLabel(title(), sheet ? Font::boldSystem(13) : Font::boldSystem(17));
    addLabel(m_message, Font::system(13));
    for (auto& f : m_fields) {
        // The field objects carry over from the old panel to the new one, so a rebuild keeps their
        // state.
        f->removeFromSuperview();
        f->setFrame(Rect(15, y + 4, pw - 30, 29));
        panel->addSubview(f);
        y += 37;
    }
    y += 6;
    const double headerEnd = y;
    // Buttons made later, during scrolling, read this same list. It and the view slots must be
    // filled before makeActionButton, which indexes both.
    m_shown = actions();
    const auto& shown = m_shown;
    // Two actions of an alert share one row, each 135 wide, so y grows once after the loop instead
    // of per button.
    bool sideBySide = !sheet && shown.size() == 2;
    m_actionViews.assign(shown.size(), nullptr);
    const double room = H - kSheetTop - kSheetFoot;
    // With H = 568 the room is 540. A sheet without title or message has y = 18 here, so 11 rows
    // (502) fit and 12 rows (546) scroll.
    if (sheet && y + double(shown.size()) * kButtonHeight > room) {
        y = scrollSheetRows(*panel, headerEnd, room);
    } else {
        for (size_t i = 0; i < shown.size(); ++i) {
            Rect frame = sideBySide ? Rect(pw / 2 * double(i), y, pw / 2, kButtonHeight) : Rect(0, y, pw, kButtonHeight);
            auto b = makeActionButton(i, frame);
            panel->addSubview(b);
            if (!sideBySide) y += kButtonHeight;
        }
        if (sideBySide) y += kButtonHeight;
    }
    if (sheet) {
        panel->setFrame(Rect(8, std::max(kSheetTop, H - y - kSheetFoot), pw, y));
        panel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    } else {
        panel->setFrame(Rect((W - pw) / 2, std::max(20.0, (H - y) / 2), pw, y));
        panel->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    }
    m_panel = panel;
    // below what the page added to the view itself
    root->insertSubview(panel, 0);
}

std::shared_ptr<Button> AlertController::makeActionButton(size_t index, Rect frame) {
    const auto& action = m_shown[index];
    auto b = std::make_shared<Button>(frame);
    b->setTitle(action->title());
    b->setEnabled(action->isEnabled());
    b->setTitleColor(action->style() == AlertActionStyle::Destructive ? Color::red() : Color::rgba(0, 0.48, 1));
    // The controller holds the button through its views, so the handler must not hold the
    // controller in turn.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const int at = int(index);
    b->addTarget(nullptr, [weak, at](const std::shared_ptr<Control>&) {
        if (auto s = weak.lock()) std::static_pointer_cast<AlertController>(s)->tapActionAtIndex(at);
    }, TouchUpInside, "alertAction");
    m_actionViews[index] = b;
    return b;
}

namespace {
// The sheet's rows, made only where they are in view (a screenful either side) as it scrolls:
// a sheet of thousands of rows costs what one screen of them does.
class SheetRows : public ScrollView {
public:
    SheetRows(Rect frame, std::function<void()> moved) : ScrollView(frame), m_moved(std::move(moved)) {}
    // A layout can change how much of the list is seen without any scrolling, so the rows are
    // checked here too.
    void layoutSubviews() override {
        ScrollView::layoutSubviews();
        m_moved();
    }

protected:
    void contentOffsetDidChange() override { m_moved(); }

private:
    std::function<void()> m_moved;
};
}  // namespace

double AlertController::scrollSheetRows(View& panel, double top, double room) {
    // More rows than the screen holds: they scroll, and the cancel stays in view beneath them.
    const auto& shown = m_shown;
    // Looking at the last action is enough, because actions() has moved a cancel there.
    const bool cancelLast = !shown.empty() && shown.back()->style() == AlertActionStyle::Cancel;
    const size_t rows = shown.size() - (cancelLast ? 1 : 0);
    const double below = cancelLast ? kButtonHeight : 0;
    const double pw = panel.bounds().width();
    // whole rows: none is cut at rest
    const double height = kButtonHeight * std::max(1.0, std::floor((room - top - below) / kButtonHeight));
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto list = std::make_shared<SheetRows>(Rect(0, top, pw, height), [weak] {
        if (auto s = weak.lock()) std::static_pointer_cast<AlertController>(s)->makeSheetRowsInView();
    });
    list->setContentSize(Size{pw, double(rows) * kButtonHeight});
    list->setAlwaysBounceVertical(true);
    panel.addSubview(list);
    m_sheetRows = list;
    m_sheetRowCount = rows;
    // No rows are made yet. This, the list and the count must be set before the call below, which
    // works from all three.
    m_madeRows = {0, 0};
    makeSheetRowsInView();
    // The cancel's index is one past the scrolling rows, so makeSheetRowsInView does not drop it.
    if (cancelLast) panel.addSubview(makeActionButton(rows, Rect(0, top + height, pw, kButtonHeight)));
    return top + height + below;
}

void AlertController::makeSheetRowsInView() {
    auto list = m_sheetRows.lock();
    if (!list) return;
    const double pw = list->bounds().width(), seen = list->bounds().height();
    // For a list 440 high at offset 880 this spans 440 to 1760, rows 10 up to but not including
    // 40. At offset 0 the top is negative and is clamped to row 0.
    const double top = list->contentOffset().y - seen, bottom = list->contentOffset().y + 2 * seen;
    const size_t first = size_t(std::clamp(std::floor(top / kButtonHeight), 0.0, double(m_sheetRowCount)));
    const size_t end = size_t(std::clamp(std::ceil(bottom / kButtonHeight), double(first), double(m_sheetRowCount)));
    // Only the rows made last time are visited, so the cost doesn't grow with the length of the
    // sheet.
    for (size_t i = m_madeRows.first; i < m_madeRows.second; ++i) {
        if (i >= first && i < end) continue;
        if (m_actionViews[i]) m_actionViews[i]->removeFromSuperview();
        m_actionViews[i].reset();
    }
    // A slot still filled is a row that stayed in range; it keeps its button.
    for (size_t i = first; i < end; ++i)
        if (!m_actionViews[i]) list->addSubview(makeActionButton(i, Rect(0, double(i) * kButtonHeight, pw, kButtonHeight)));
    m_madeRows = {first, end};
}

bool AlertController::tapActionAtIndex(int index) {
    auto shown = actions();
    if (index < 0 || index >= int(shown.size())) return false;
    auto action = shown[size_t(index)];
    // a tap reaches only an alert on screen, and an action that is enabled
    if (!action->isEnabled() || !presentingViewController()) return false;
    // Dismissal may release the last other reference to this controller, which is still in use
    // until the return.
    auto keep = shared_from_this();
    // the alert goes away first, then the handler runs (it may present another alert)
    dismissViewController(true);
    action->run();
    return true;
}

// The first action with this title decides: if it is disabled the result is false, even when a
// later one has the same title.
bool AlertController::tapAction(const std::string& title) {
    auto shown = actions();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->title() == title) return tapActionAtIndex(int(i));
    return false;
}

std::vector<std::shared_ptr<AlertController>> AlertController::visibleAlertControllers() {
    std::vector<std::shared_ptr<AlertController>> out;
    auto win = Window::keyWindow();
    auto& live = liveControllers();
    // Done before the window check, so the list is pruned even when there is no key window.
    live.erase(std::remove_if(live.begin(), live.end(), [](const auto& w) { return w.expired(); }), live.end());
    if (!win) return out;
    // in window order, bottom first
    for (auto& v : win->subviews()) {
        // A controller counts only if its own view is a direct subview of the window and it is
        // still presented.
        for (auto& w : live) {
            auto ac = w.lock();
            if (ac && ac->isViewLoaded() && ac->view() == v && ac->presentingViewController()) out.push_back(ac);
        }
    }
    return out;
}

}  // namespace platform
