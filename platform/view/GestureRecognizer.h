#pragma once
// Gesture recognisers. Touches are simulated (the driver is the person): a tap or a pan is
// offered to the recognisers of the hit view and its ancestors, nearest first; a recogniser
// whose delegate's shouldBegin says no fails and the next one is asked. When none recognises,
// the hit view gets the tap (handleTap). A recogniser that recognises and cancels touches in
// its view keeps the tap from the view.

#include <memory>
#include <string>
#include <vector>

#include "platform/view/TargetAction.h"
#include "platform/view/View.h"

namespace platform {

class GestureRecognizer;
class ScrollView;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
};
struct GestureRecognizerShouldBegin : virtual GestureRecognizerDelegate {
    virtual bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) = 0;
};
struct GestureRecognizerShouldReceiveTouch : virtual GestureRecognizerDelegate {
    virtual bool gestureRecognizerShouldReceiveTouch(const std::shared_ptr<GestureRecognizer>& g, Point windowPoint) = 0;
};

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = TargetAction<GestureRecognizer>;
    virtual ~GestureRecognizer() = default;
    virtual std::string className() const { return "UIGestureRecognizer"; }

    void addTarget(std::shared_ptr<void> target, Action::Fn action, std::string name = {});
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(const std::shared_ptr<GestureRecognizer>&)) {
        std::weak_ptr<T> w = target;
        addTarget(std::shared_ptr<void>(target), [w, method](const std::shared_ptr<GestureRecognizer>& g) {
            if (auto t = w.lock()) ((*t).*method)(g);
        });
    }
    void removeTarget(const std::shared_ptr<void>& target);

    std::shared_ptr<View> view() const { return m_view.lock(); }
    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouches = on; }
    bool delaysTouchesBegan() const { return m_delaysBegan; }
    void setDelaysTouchesBegan(bool on) { m_delaysBegan = on; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { m_delegate = std::move(d); }

    // Where the touch is, in a view's coordinates (none: the window's).
    Point locationInView(const View* v) const;
    Point locationInView(const std::shared_ptr<View>& v) const { return locationInView(v.get()); }

    // --- touch delivery (the driver's road) ---
    // A tap at a point of the root view (window coordinates). Answers the view hit (or none).
    static std::shared_ptr<View> deliverTap(const std::shared_ptr<View>& root, Point windowPoint);
    // A pan from one point to another in `steps` moves. A pan recogniser is asked to begin at
    // the first move, with the translation so far; the first one (of the hit view and its
    // ancestors) that begins gets Began there, Changed per further move, Ended. When none
    // begins, the nearest scroll view that can move along the drag (ScrollView::takesDrag) is
    // dragged. Answers the recogniser, or none.
    // The scroll view a drag by `delta` (content offset change) starting on `hit` moves when no
    // recogniser takes it (none: nothing).
    static std::shared_ptr<ScrollView> scrollViewDraggedFrom(const std::shared_ptr<View>& hit, Point delta = {0, 1});
    static std::shared_ptr<GestureRecognizer> deliverPan(const std::shared_ptr<View>& root, Point from, Point to,
                                                         int steps = 4);

protected:
    friend class View;
    // Asks shouldReceiveTouch (at the touch point), then shouldBegin (with the location at
    // `now`); Failed when either says no.
    bool begin(Point windowPoint) { return begin(windowPoint, windowPoint); }
    bool begin(Point touchPoint, Point now);
    void setState(GestureRecognizerState s);
    void sendActions();
    void setView(std::weak_ptr<View> v) { m_view = std::move(v); }
    Point m_location;  // window coordinates

private:
    std::weak_ptr<View> m_view;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    bool m_delaysBegan = false;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<Action> m_actions;
};

}  // namespace platform
