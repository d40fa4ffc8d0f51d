#pragma once
// User defaults: a small dictionary of preferences in Library/Preferences/<bundle id>.plist.
// Each change is written at once (atomically), so nothing set is lost if the app dies;
// synchronize() writes again if an earlier write failed. A corrupt or missing file reads as
// empty defaults. Main loop only.

#include <cstdint>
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
    const std::string& path() const { return m_path; }

    Value objectForKey(const std::string& key) const;
    // Text, or a number's text form; none otherwise.
    std::optional<std::string> stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    // A none value removes the key. False when the value has no property-list form (it is then
    // not stored) or the file could not be written (the value is kept and retried on synchronize).
    bool setObject(const std::string& key, Value value);
    bool setBool(const std::string& key, bool value) { return setObject(key, Value(value)); }
    bool setInteger(const std::string& key, int64_t value) { return setObject(key, Value((long long)value)); }
    bool setString(const std::string& key, std::string value) { return setObject(key, Value(std::move(value))); }
    bool removeObject(const std::string& key);
    bool synchronize();

    // A copy of everything stored.
    Value dictionaryRepresentation() const;

private:
    bool save();
    std::string m_path;
    Value m_values = Value::dictionary();
    bool m_dirty = false;
};

}  // namespace platform
