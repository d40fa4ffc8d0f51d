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

bool UserDefaults::save() { return SaveQueue::shared().save(m_path, m_values); }

void UserDefaults::whenWritten(std::function<void(bool written)> done) {
    const std::string path = m_path;
    const bool accepted = SaveQueue::shared().save(m_path, m_values, [path, done](bool written) {
        // the queue leaves a failure it told to the caller: the newest values go again
        if (!written && standardSlot() && standardSlot()->path() == path) standardSlot()->save();
        if (done) done(written);
    });
    if (!accepted && done) done(false);
}

Value UserDefaults::dictionaryRepresentation() const { return m_values.deepCopy(); }

}  // namespace platform
