/*
 * Keeps a control's state flags and its list of actions, and brings them together when a tap
 * arrives. The setters call stateDidChange only on a real change and after storing it, so an
 * override reads the new state. Events are bit masks, so one action can serve several.
 */
#include "platform/view/Control.h"

#include <algorithm>

namespace platform {

void Control::setEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Cleared before the notification, so disabling a highlighted control reports one change, not
    // two.
    if (!on) m_highlighted = false;
    stateDidChange();
}

void Control::setHighlighted(bool on) {
    if (m_highlighted == on) return;
    m_highlighted = on;
    stateDidChange();
}

void Control::setSelected(bool on) {
    if (m_selected == on) return;
    m_selected = on;
    stateDidChange();
}

unsigned Control::state() const {
    // Flags combine: disabled and selected gives 2 | 4 = 6.
    unsigned s = StateNormal;
    if (m_highlighted) s |= StateHighlighted;
    if (!m_enabled) s |= StateDisabled;
    if (m_selected) s |= StateSelected;
    return s;
}

void Control::addTarget(std::shared_ptr<void> target, Action::Fn action, unsigned events, std::string name) {
    if (!action || events == 0) return;
    Action a;
    a.hasTarget = target != nullptr;
    a.target = target;
    a.fn = std::move(action);
    a.name = std::move(name);
    a.events = events;
    m_actions.push_back(std::move(a));
}

void Control::removeTarget(const std::shared_ptr<void>& target, unsigned events) {
    std::weak_ptr<void> w = target;
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (!target || it->isTarget(w)) {
            // An action for TouchDown and TouchUpInside (0x41) that loses TouchDown keeps 0x40 and
            // stays listed.
            it->events &= ~events;
            if (it->events == 0) {
                it = m_actions.erase(it);
                continue;
            }
        }
        ++it;
    }
}

std::vector<std::string> Control::actionsForTarget(const std::shared_ptr<void>& target, unsigned event) const {
    std::vector<std::string> out;
    std::weak_ptr<void> w = target;
    // Here an empty target matches only actions added without one, unlike in removeTarget.
    for (auto& a : m_actions)
        if ((a.events & event) && (target ? a.isTarget(w) : !a.hasTarget)) out.push_back(a.name);
    return out;
}

unsigned Control::allControlEvents() const {
    unsigned e = 0;
    for (auto& a : m_actions) e |= a.events;
    return e;
}

bool Control::hasActionsFor(unsigned events) const { return (allControlEvents() & events) != 0; }

void Control::sendActionsForControlEvents(unsigned events) {
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    // a copy: an action may add or remove actions, or drop the control
    auto actions = m_actions;
    // An action matching several bits of the mask runs once.
    for (auto& a : actions)
        if (a.events & events) a.invoke(self);
}

void Control::handleTap(Point local) {
    if (!m_enabled) return;
    // A touch-down action may release the last other reference; this one keeps the control alive
    // for the steps after it.
    auto keep = shared_from_this();
    setHighlighted(true);
    sendActionsForControlEvents(TouchDown);
    setHighlighted(false);
    onTap(local);
    sendActionsForControlEvents(TouchUpInside);
}

}  // namespace platform
