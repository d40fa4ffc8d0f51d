#include "platform/core/UserDefaults.h"

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"

namespace platform {

namespace {
std::unique_ptr<UserDefaults>& standardSlot() {
    static std::unique_ptr<UserDefaults> slot;
    return slot;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
    auto& slot = standardSlot();
    if (!slot) slot = std::make_unique<UserDefaults>(AppHome::preferencesPath() + "/" + Bundle::main().identifier() + ".plist");
    return *slot;
}

void UserDefaults::resetStandard() { standardSlot().reset(); }

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
    Value stored = PropertyList::readDictionary(m_path);
    if (stored) m_values = stored;
}

// A copy: changing what was read must not change the stored value behind our back.
Value UserDefaults::objectForKey(const std::string& key) const { return m_values[key].deepCopy(); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    Value v = m_values[key];
    if (v.isText()) return v.text();
    if (v.isNumber() && !v.isBool()) return v.stringValue();
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const { return m_values[key].boolValue(); }
int64_t UserDefaults::integerForKey(const std::string& key) const { return m_values[key].intValue(); }
double UserDefaults::doubleForKey(const std::string& key) const { return m_values[key].doubleValue(); }

bool UserDefaults::setObject(const std::string& key, Value value) {
    if (value.isNull()) return removeObject(key);
    if (!PropertyList::hasPropertyListForm(value)) return false;
    // stored as a deep copy, so later changes to the caller's container do not leak in unsaved
    m_values.set(key, value.deepCopy());
    return save();
}

bool UserDefaults::removeObject(const std::string& key) {
    if (!m_values.has(key)) return true;
    m_values.remove(key);
    return save();
}

bool UserDefaults::synchronize() { return SaveQueue::shared().flush(m_path); }

bool UserDefaults::save() { return SaveQueue::shared().keep(m_path, m_values); }

bool UserDefaults::set(const Value& changes, std::function<void(bool written)> done) {
    if (!changes.isDict() || !done) return false;
    for (const auto& [key, value] : changes.entries())
        if (!value.isNull() && !PropertyList::hasPropertyListForm(value)) return false;
    auto before = Value::dictionary();
    auto after = Value::dictionary();
    for (const auto& [key, value] : changes.entries()) {
        if (m_values.has(key)) before.set(key, m_values[key]);
        if (value.isNull()) {
            m_values.remove(key);
        } else {
            after.set(key, value.deepCopy());
            m_values.set(key, value.deepCopy());
        }
    }
    std::weak_ptr<UserDefaults*> self = m_self;
    const auto keys = changes.keys();
    const bool accepted = SaveQueue::shared().save(m_path, m_values, [self, keys, before, after, done](bool written) {
        if (auto alive = self.lock(); alive && !written) {
            UserDefaults& defaults = **alive;
            for (const auto& key : keys) {
                // a key set again since holds a newer choice: that one is its own caller's
                if (defaults.m_values[key] != after[key]) continue;
                if (before.has(key)) defaults.m_values.set(key, before[key]);
                else defaults.m_values.remove(key);
            }
            // What else was set meanwhile (untold) is still owed its write.
            if (PropertyList::readDictionary(defaults.m_path) != defaults.m_values) defaults.save();
        }
        done(written);
    });
    if (!accepted) {
        for (const auto& key : keys) {
            if (before.has(key)) m_values.set(key, before[key]);
            else m_values.remove(key);
        }
    }
    return accepted;
}

Value UserDefaults::dictionaryRepresentation() const { return m_values.deepCopy(); }

}  // namespace platform
