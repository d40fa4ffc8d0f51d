#include "platform/core/UserDefaults.h"

#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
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
    if (!changes.isDict() || !done || !PropertyList::hasPropertyListForm(changes)) return false;
    const Value before = m_values.copy();
    const Value after = changes.deepCopy();
    for (const auto& [key, value] : after.entries()) m_values.set(key, value);
    std::weak_ptr<UserDefaults*> self = m_self;
    const auto keys = changes.keys();
    const bool accepted = SaveQueue::shared().save(m_path, m_values, [self, keys, after, done](bool written) {
        if (auto alive = self.lock(); alive && !written) {
            UserDefaults& defaults = **alive;
            // Back to what is stored or still being stored (an earlier choice refused by the
            // same write is not there either), but a key set again since holds a newer choice.
            Value stored = PropertyList::readDictionary(defaults.m_path);
            if (!stored.isDict()) stored = Value::dictionary();
            for (const auto& key : keys) {
                if (defaults.m_values[key] != after[key]) continue;
                if (stored.has(key)) defaults.m_values.set(key, stored[key]);
                else defaults.m_values.remove(key);
            }
            // What the app set on its own meanwhile is still owed its write: once every choice
            // this write refused is undone (they are told together).
            RunLoop::main().post([self] {
                auto alive = self.lock();
                if (alive && PropertyList::readDictionary((*alive)->m_path) != (*alive)->m_values) (*alive)->save();
            });
        }
        done(written);
    });
    if (!accepted) m_values = before;
    return accepted;
}

Value UserDefaults::dictionaryRepresentation() const { return m_values.deepCopy(); }

}  // namespace platform
