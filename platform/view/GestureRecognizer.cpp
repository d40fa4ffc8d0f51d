#include "platform/view/GestureRecognizer.h"

#include "platform/view/Control.h"
#include "platform/view/PanGestureRecognizer.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/TextView.h"

namespace platform {

void GestureRecognizer::addTarget(std::shared_ptr<void> target, Action::Fn action, std::string name) {
    if (!action) return;
    Action a;
    a.hasTarget = target != nullptr;
    a.target = target;
    a.fn = std::move(action);
    a.name = std::move(name);
    m_actions.push_back(std::move(a));
}

void GestureRecognizer::removeTarget(const std::shared_ptr<void>& target) {
    std::weak_ptr<void> w = target;
    std::erase_if(m_actions, [&](const Action& a) { return !target || a.isTarget(w); });
}

Point GestureRecognizer::locationInView(const View* v) const {
    return v ? v->convertPointFromView(m_location, nullptr) : m_location;
}

bool GestureRecognizer::begin(Point touchPoint, Point now) {
    m_location = now;
    m_state = GestureRecognizerState::Possible;
    if (!m_enabled) return false;
    auto d = delegate();
    if (auto q = dynamic_cast<GestureRecognizerShouldReceiveTouch*>(d.get()))
        if (!q->gestureRecognizerShouldReceiveTouch(shared_from_this(), touchPoint)) {
            m_state = GestureRecognizerState::Failed;
            return false;
        }
    d = delegate();
    if (auto q = dynamic_cast<GestureRecognizerShouldBegin*>(d.get()))
        if (!q->gestureRecognizerShouldBegin(shared_from_this())) {
            m_state = GestureRecognizerState::Failed;
            return false;
        }
    return true;
}

void GestureRecognizer::setState(GestureRecognizerState s) { m_state = s; }

void GestureRecognizer::sendActions() {
    auto self = shared_from_this();
    auto actions = m_actions;  // an action may change the list
    for (auto& a : actions) a.invoke(self);
}

namespace {
// The recognisers a touch on `hit` reaches: the hit view's first, then its ancestors'.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(const std::shared_ptr<View>& hit) {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto v = hit; v; v = v->superview())
        for (auto& g : v->gestureRecognizers()) out.push_back(g);
    return out;
}
}  // namespace

std::shared_ptr<View> GestureRecognizer::deliverTap(const std::shared_ptr<View>& root, Point windowPoint) {
    if (!root) return nullptr;
    auto hit = root->hitTest(windowPoint);
    if (!hit) return nullptr;
    for (auto& g : recognizersFor(hit)) {
        auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
        if (!tap || !tap->isEnabled()) continue;
        if (tap->tryTap(windowPoint)) {
            if (tap->cancelsTouchesInView()) return hit;
            break;
        }
    }
    // The tap goes to the nearest view that acts on taps: a control (a button inside a cell
    // wins over the row), a text view, or the table whose row was tapped.
    for (auto v = hit; v; v = v->superview()) {
        if (dynamic_cast<Control*>(v.get()) || dynamic_cast<TextView*>(v.get()) || dynamic_cast<TableView*>(v.get())) {
            v->handleTap(v->convertPointFromView(windowPoint, nullptr));
            return hit;
        }
    }
    hit->handleTap(hit->convertPointFromView(windowPoint, nullptr));
    return hit;
}

std::shared_ptr<GestureRecognizer> GestureRecognizer::deliverPan(const std::shared_ptr<View>& root, Point from, Point to,
                                                                 int steps) {
    if (!root) return nullptr;
    auto hit = root->hitTest(from);
    if (!hit) return nullptr;
    steps = std::max(1, steps);
    for (auto& g : recognizersFor(hit)) {
        auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
        if (!pan || !pan->isEnabled()) continue;
        auto at = [&](int i) { return Point{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}; };
        if (!pan->panBegin(from, at(1))) continue;
        for (int i = 2; i < steps; ++i) pan->panMove(at(i));
        pan->panEnd(to);
        return pan;
    }
    // No recogniser took it: the nearest scroll view that can move that way scrolls (the
    // content follows the finger).
    const Point delta{from.x - to.x, from.y - to.y};
    if (auto sv = scrollViewDraggedFrom(hit, delta)) sv->dragBy(delta);
    return nullptr;
}

// One with scrolling off, or too short to move along the drag, lets it go to the one around
// it, as a table inside a scrolling page does.
std::shared_ptr<ScrollView> GestureRecognizer::scrollViewDraggedFrom(const std::shared_ptr<View>& hit, Point delta) {
    for (auto v = hit; v; v = v->superview())
        if (auto sv = std::dynamic_pointer_cast<ScrollView>(v); sv && sv->takesDrag(delta)) return sv;
    return nullptr;
}

}  // namespace platform
