#pragma once
// User defaults: a small dictionary of preferences in Library/Preferences/<bundle id>.plist.
// Each change is saved through SaveQueue: written atomically off the main loop at the end of
// the turn (changes within a turn write once). synchronize() writes now and waits, also
// retrying a write that failed. A corrupt or missing file reads as empty defaults. Main loop
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standard();
    // Drops the standard instance, so the next standard() reads the current app home.
    static void resetStandard();

    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    const std::string& path() const { return m_path; }

    Value objectForKey(const std::string& key) const;
    // Text, or a number's text form; none otherwise.
    std::optional<std::string> stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    // A none value removes the key. False when the value has no property-list form (it is then
    // not stored). A write that fails later keeps the value, to be written by the next change
    // or synchronize().
    bool setObject(const std::string& key, Value value);
    bool setBool(const std::string& key, bool value) { return setObject(key, Value(value)); }
    bool setInteger(const std::string& key, int64_t value) { return setObject(key, Value((long long)value)); }
    bool setString(const std::string& key, std::string value) { return setObject(key, Value(std::move(value))); }
    bool removeObject(const std::string& key);
    // True when everything set is on disk.
    bool synchronize();
    // A choice the person made, which cannot be set without hearing whether it was kept: the
    // keys of `changes` are set at once, and done(written) comes
    // on the main loop once they are written or have failed, without waiting for the disk. A
    // failed write is undone: each key goes back to what it held before (unless it was set again
    // meanwhile), so the defaults hold what the file holds, and it is not written later. False
    // (nothing set, done never called) when `changes` is no dictionary, a value has no
    // property-list form or done is empty.
    bool set(const Value& changes, std::function<void(bool written)> done);

    // A copy of everything stored.
    Value dictionaryRepresentation() const;

private:
    bool save();
    std::string m_path;
    // Outlived by a completion when the defaults are dropped (resetStandard) before it runs.
    std::shared_ptr<UserDefaults*> m_self = std::make_shared<UserDefaults*>(this);
    Value m_values = Value::dictionary();
};

}  // namespace platform
