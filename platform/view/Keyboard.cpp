/*
 * Answers whether a keyboard shows, where it stands and how far a page must rise for it, worked
 * out afresh from the first responder on each call, with no shown or hidden state kept.
 * editedView() decides, frame() adds the height of that view's accessory bar, and view() brings
 * one shared layer of keys, text line and bar into line with both. The layer is current only after
 * view() has run. A separate list of weakly owned callbacks runs when a field becomes first
 * responder.
 */
#include "platform/view/Keyboard.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/draw/GraphicsContext.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace platform {

// A first responder counts only inside the key window, as the window itself or a descendant, and
// while visible; one left in a detached tree or another window brings up no keyboard.
std::shared_ptr<View> Keyboard::editedView() {
    auto responder = View::currentFirstResponder();
    auto window = Window::keyWindow();
    if (!responder || !window) return nullptr;
    if (responder.get() != window.get() && !responder->isDescendantOf(window.get())) return nullptr;
    if (!responder->isVisibleOnScreen()) return nullptr;
    return responder;
}

namespace {

// The keys: what they type is not the app's concern; they cover what lies behind them.
class KeysView : public View {
public:
    KeysView() { setBackgroundColor(Color::rgb255(209, 213, 219)); }
    std::string className() const override { return "UIKeyboard"; }
    void paint(GraphicsContext& ctx) override {
        const Rect b = bounds();
        const int rows[3] = {10, 9, 7};
        // Ten keys and a 3 point margin at each side fill the width: at 320 a key takes 31.4 and
        // is drawn 25.4 wide, and the row of nine starts at 18.7.
        const double keyW = (b.width() - 6) / 10, keyH = 42, gap = 6;
        ctx.saveState();
        // The view's frame covers the bar too, so drawing starts lower by the bar's height: 260
        // high with a 44 point bar gives 44.
        ctx.translate(0, b.height() - Keyboard::kHeight);
        ctx.setFillColor(Color::white());
        for (int r = 0; r < 3; ++r) {
            double x0 = (b.width() - rows[r] * keyW) / 2;
            for (int k = 0; k < rows[r]; ++k) {
                ctx.beginPath();
                ctx.addRoundedRect(Rect(x0 + k * keyW + 3, 8 + r * (keyH + 12), keyW - gap, keyH), 5);
                ctx.fillPath();
            }
        }
        ctx.beginPath();
        ctx.addRoundedRect(Rect(b.width() * 0.25, 8 + 3 * (keyH + 12) - 4, b.width() * 0.5, 38), 5);
        ctx.fillPath();
        ctx.restoreState();
    }
};

// The keys' line on the text screen, under the bar's.
class KeysLine : public View {
public:
    KeysLine() { setUserInteractionEnabled(false); }  // a touch there lands on the keys
    std::string className() const override { return "UIKeyboardKeys"; }
    std::string screenLine() const override { return "(keyboard)"; }
};

// The screen-sized layer holding the keys and the bar; touches reach it only on them.
class KeyboardLayer : public View {
public:
    std::string className() const override { return "UIKeyboardLayer"; }
    bool pointInside(Point p) const override { return area.contains(p); }
    Rect area;
};

struct KeyboardViews {
    std::shared_ptr<KeyboardLayer> layer = std::make_shared<KeyboardLayer>();
    std::shared_ptr<KeysView> keys = std::make_shared<KeysView>();
    std::shared_ptr<KeysLine> line = std::make_shared<KeysLine>();
};

KeyboardViews& keyboardViews() {
    static auto* views = new KeyboardViews;  // lives as long as the process: bars hold no page
    return *views;
}

}  // namespace

std::shared_ptr<View> Keyboard::view() {
    auto& kb = keyboardViews();
    const auto f = frame();
    auto edited = f ? editedView() : nullptr;
    const auto bar = edited ? edited->inputAccessoryView() : nullptr;
    // a bar of a field no longer edited leaves (it holds no page alive here)
    for (auto& sub : std::vector<std::shared_ptr<View>>(kb.layer->subviews()))
        if (sub != kb.keys && sub != kb.line && sub != bar) sub->removeFromSuperview();
    // Tested only after the loop, so the first call once editing has ended still lets go of the
    // old bar.
    if (!edited) return nullptr;
    const Rect screen = Screen::main().bounds();
    kb.layer->setFrame(screen);
    kb.layer->area = *f;
    // Back to front the order is keys, line, bar. The keys' frame includes the bar's strip, so the
    // bar must be added last to be seen and tapped.
    if (kb.keys->superview() != kb.layer) kb.layer->insertSubview(kb.keys, 0);
    if (kb.line->superview() != kb.layer) kb.layer->insertSubview(kb.line, 1);
    kb.keys->setFrame(*f);
    kb.line->setFrame(Rect(0, screen.height() - kHeight, screen.width(), kHeight));
    if (bar) {
        if (bar->superview() != kb.layer) bar->removeFromSuperview(), kb.layer->addSubview(bar);
        const Rect place(0, f->minY(), screen.width(), bar->frame().height());
        if (bar->frame() != place) bar->setFrame(place);
        bar->layoutIfNeeded();
    }
    return kb.layer;
}

// Goes through view() for its side effect: the keys are placed in the layer before they are handed
// out.
std::shared_ptr<View> Keyboard::keys() { return view() ? keyboardViews().keys : nullptr; }

std::shared_ptr<View> Keyboard::holder() {
    auto edited = editedView();
    auto window = Window::keyWindow();
    if (!edited || !window) return nullptr;
    for (auto v = edited; v; v = v->superview())
        if (v->superview() == window) return v;
    return nullptr;
}

std::optional<Rect> Keyboard::frame() {
    auto responder = editedView();
    if (!responder) return std::nullopt;
    Rect screen = Screen::main().bounds();
    double bar = 0;
    if (auto acc = responder->inputAccessoryView()) bar = acc->frame().height();
    double h = kHeight + bar;
    return Rect(0, screen.height() - h, screen.width(), h);
}

double Keyboard::liftFor(const View& page, const View& field) {
    constexpr double kGap = 4;  // between the field and the bar above the keys
    // the keyboard this field brings up (asked also just before its editing begins)
    double bar = 0;
    if (auto acc = field.inputAccessoryView()) bar = acc->frame().height();
    const double keyboardTop = Screen::main().bounds().height() - kHeight - bar;
    Rect f = field.convertRectToView(field.bounds(), nullptr);
    Rect p = page.convertRectToView(page.bounds(), nullptr);
    double need = f.maxY() + kGap - keyboardTop;
    if (need <= 0) return 0;
    // A screen 568 high with a 44 point bar puts keyboardTop at 308. A field from 370 to 400 needs
    // 96; one from 100 to 400 on a page starting at 64 is held to 32. The outer max gives 0 when
    // the field is already nearer to the page's top than the gap.
    return std::max(0.0, std::min(need, f.minY() - p.minY() - kGap));
}

namespace {
std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>>& watchers() {
    static std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> list;
    return list;
}
}  // namespace

void Keyboard::addWatcher(std::weak_ptr<void> owner, std::function<void()> placeAgain) {
    watchers().emplace_back(std::move(owner), std::move(placeAgain));
}

// Entries of dead owners are dropped first. Each owner is tested again just before its call, since
// an earlier callback may have destroyed it; a watcher added meanwhile waits for the next change.
void Keyboard::fieldChanged() {
    auto& list = watchers();
    std::erase_if(list, [](const auto& w) { return w.first.expired(); });
    // a copy: a watcher may add another
    auto now = list;
    for (const auto& [owner, placeAgain] : now)
        if (!owner.expired() && placeAgain) placeAgain();
}

double Keyboard::top() {
    if (auto f = frame()) return f->minY();
    return Screen::main().bounds().height();
}

}  // namespace platform
