#pragma once
// Base of the controls: enabled / highlighted / selected states and target-action per
// control event. A tap that reaches an enabled control sends touch-down, then touch-up-inside.

#include <memory>
#include <string>
#include <vector>

#include "platform/view/TargetAction.h"
#include "platform/view/View.h"

namespace platform {

enum ControlEvents : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};

// States as a mask; Normal is no bit.
enum ControlState : unsigned {
    StateNormal = 0,
    StateHighlighted = 1u << 0,
    StateDisabled = 1u << 1,
    StateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = TargetAction<Control>;
    using View::View;
    std::string className() const override { return "UIControl"; }

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool on);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool on);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool on);
    unsigned state() const;

    bool isAimedAt() const override { return true; }
    // A control that says all in its own line holds its subviews as parts.
    bool subviewsAreParts() const override { return !dumpsSubviews(); }
    // Drawn dimmed while disabled, as the phone draws it.
    double drawnOpacity() const override { return isEnabled() ? 1 : kDisabledOpacity; }
    static constexpr double kDisabledOpacity = 0.4;
    // Its line on the text screen, marked " (disabled)" while disabled.
    std::string screenLine() const override { return withState(dumpText()); }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { m_hAlign = a; }
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { m_vAlign = a; }

    // Target-action. A target is not owned; a gone target's actions are skipped. An action
    // without a target (empty pointer) always runs.
    void addTarget(std::shared_ptr<void> target, Action::Fn action, unsigned events, std::string name = {});
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(const std::shared_ptr<Control>&), unsigned events,
                   std::string name = {}) {
        std::weak_ptr<T> w = target;
        addTarget(std::shared_ptr<void>(target), [w, method](const std::shared_ptr<Control>& s) {
            if (auto t = w.lock()) ((*t).*method)(s);
        }, events, std::move(name));
    }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), unsigned events, std::string name = {}) {
        std::weak_ptr<T> w = target;
        addTarget(std::shared_ptr<void>(target), [w, method](const std::shared_ptr<Control>&) {
            if (auto t = w.lock()) ((*t).*method)();
        }, events, std::move(name));
    }
    // Removes the target's actions for these events (no target: every target's).
    void removeTarget(const std::shared_ptr<void>& target, unsigned events = AllEvents);
    // Names of the target's actions for an event (interface-file bindings show here).
    std::vector<std::string> actionsForTarget(const std::shared_ptr<void>& target, unsigned event) const;
    unsigned allControlEvents() const;
    bool hasActionsFor(unsigned events) const;
    // Runs the actions of every event in the mask, in the order they were added.
    void sendActionsForControlEvents(unsigned events);

    // A tap: when enabled, highlight, touch-down, unhighlight, touch-up-inside (then whatever
    // the control does on a tap, see onTap).
    void handleTap(Point local) override;

protected:
    // A line of the text screen with the control's state: " (disabled)" while disabled.
    std::string withState(std::string line) const {
        if (line.empty() || isEnabled()) return line;
        return line + " (disabled)";
    }
    // What the control does on a tap before touch-up-inside goes out (a switch flips, ...).
    virtual void onTap(Point /*local*/) {}
    virtual void stateDidChange() {}

private:
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
    std::vector<Action> m_actions;
};

}  // namespace platform
