#pragma once
// Process-wide notifications by name, delivered synchronously on the posting thread (the main
// loop) to observers in the order they registered.
//
// An observer is registered with a weak reference to its owner: once the owner is gone, its
// registrations are skipped and dropped, so a closed page never gets a late call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

struct Notification {
    std::string name;
    Value object;
    Value userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers callback for notifications named `name` (an empty name means every
    // notification) for as long as `owner` lives.
    void addObserver(std::weak_ptr<const void> owner, std::string name, Callback callback);
    // Same, with a token made here: the registration lives as long as the returned token.
    [[nodiscard]] std::shared_ptr<void> addObserver(std::string name, Callback callback);

    // Removes every registration of owner, or those for one name.
    void removeObserver(const std::weak_ptr<const void>& owner);
    void removeObserver(const std::weak_ptr<const void>& owner, const std::string& name);

    void post(std::string name, Value object = Value(), Value userInfo = Value());
    void post(const Notification& notification);

    // Live registrations for a name (empty name: all); gone owners are not counted.
    size_t observerCount(const std::string& name = {}) const;
    // Drops every registration (between tests).
    void reset();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::string name;
        Callback callback;
        std::shared_ptr<bool> active;  // cleared on removal, so an in-progress post skips it
    };
    void prune();
    std::vector<Entry> m_entries;
};

}  // namespace platform
