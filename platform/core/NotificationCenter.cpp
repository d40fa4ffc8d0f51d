/*
 * Keeps one list of observers and calls the matching ones in registration order, on the main
 * thread. A post works on a copy of the matching entries, so callbacks may register, remove or
 * post while it runs; the active flag, shared between an entry and its copies, carries a removal
 * into a post under way. Removed entries and those of dead owners are swept on each registration,
 * removal and post.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

#include "platform/core/RunLoop.h"

namespace platform {

namespace {
// Compares the control blocks, which still works once the owner is gone and lock() would give
// null.
bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}
}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::string name, Callback callback) {
    assertMainThread("the notification centre");
    if (!callback || owner.expired()) return;
    prune();
    m_entries.push_back({std::move(owner), std::move(name), std::move(callback), std::make_shared<bool>(true)});
}

std::shared_ptr<void> NotificationCenter::addObserver(std::string name, Callback callback) {
    auto token = std::make_shared<int>(0);
    // The list keeps only a weak reference to the token, so dropping the returned pointer ends the
    // registration.
    addObserver(std::weak_ptr<const void>(token), std::move(name), std::move(callback));
    return token;
}

void NotificationCenter::removeObserver(const std::weak_ptr<const void>& owner) {
    assertMainThread("the notification centre");
    for (auto& e : m_entries)
        if (sameOwner(e.owner, owner)) *e.active = false;
    prune();
}

void NotificationCenter::removeObserver(const std::weak_ptr<const void>& owner, const std::string& name) {
    for (auto& e : m_entries)
        if (sameOwner(e.owner, owner) && e.name == name) *e.active = false;
    prune();
}

void NotificationCenter::post(std::string name, Value object, Value userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    assertMainThread("the notification centre");
    // A snapshot: observers added while delivering wait for the next post; removed ones are
    // skipped through their active flag.
    std::vector<Entry> snapshot;
    for (auto& e : m_entries)
        if (e.name.empty() || e.name == notification.name) snapshot.push_back(e);
    for (auto& e : snapshot) {
        // Read just before each call, since an earlier callback in this post may have removed this
        // observer.
        if (!*e.active) continue;
        auto alive = e.owner.lock();  // keeps the owner alive for the call
        if (!alive) continue;
        e.callback(notification);
    }
    prune();
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return size_t(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return *e.active && !e.owner.expired() && (name.empty() || e.name == name);
    }));
}

void NotificationCenter::reset() {
    // Flags are cleared before the entries go, so a post in progress skips the observers it has
    // not reached yet.
    for (auto& e : m_entries) *e.active = false;
    m_entries.clear();
}

void NotificationCenter::prune() {
    std::erase_if(m_entries, [](const Entry& e) { return !*e.active || e.owner.expired(); });
}

}  // namespace platform
