#pragma once
// A target and an action, as controls, bar items and gesture recognisers keep them. The target
// is not owned: when it is gone the action is skipped, so a page that left is a no-op.

#include <functional>
#include <memory>
#include <string>

namespace platform {

template <class Sender>
struct TargetAction {
    using Fn = std::function<void(const std::shared_ptr<Sender>& sender)>;
    std::weak_ptr<void> target;
    bool hasTarget = false;   // false: the action runs on its own (no target to outlive)
    std::string name;         // the action's name, as interface files bind it
    Fn fn;
    unsigned events = 0;      // controls: which events it answers

    // Runs the action unless its target is gone. Answers whether it ran.
    bool invoke(const std::shared_ptr<Sender>& sender) const {
        if (!fn) return false;
        if (hasTarget) {
            auto keep = target.lock();
            if (!keep) return false;
            fn(sender);
            return true;
        }
        fn(sender);
        return true;
    }

    // Same target (same object, whatever type it was given as).
    bool isTarget(const std::weak_ptr<void>& other) const {
        return hasTarget && !target.owner_before(other) && !other.owner_before(target);
    }

    template <class T>
    static TargetAction make(const std::shared_ptr<T>& t, Fn fn, std::string name = {}) {
        TargetAction a;
        a.hasTarget = t != nullptr;
        a.target = std::shared_ptr<void>(t);
        a.fn = std::move(fn);
        a.name = std::move(name);
        return a;
    }
};

}  // namespace platform
