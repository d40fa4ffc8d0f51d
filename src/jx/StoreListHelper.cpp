#include "jx/StoreListHelper.h"

#include "account/LoginState.h"
#include "platform/core/AppHome.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/ValueText.h"

namespace qy {

using platform::CredentialStore;
using platform::Log;
using platform::Value;

std::string StoreListHelper::plistPath(const std::string& name) {
    // No separator on purpose: the store has always lived beside Documents, not in it.
    return platform::AppHome::documentsPath() + name + ".plist";
}

Value StoreListHelper::readPlistInfo(const std::string& name) {
    return platform::PropertyList::readDictionary(plistPath(name));
}

bool StoreListHelper::moveLegacyPassword(Value& dict) {
    const Value old = dict[kLegacyPasswordKey];
    if (old.isNull()) return true;
    if (const auto password = platform::scalarText(old)) {
        // Removed only once the store holds it, so a failed store write loses nothing: the
        // next read tries again. The credential store writes at once, so the save without the
        // password is always queued after the password is safely there.
        platform::FileIO::DiskWaitAllowed wait;  // rare: once, for a password an older version left
        if (!saveSchoolPassword(*password)) {
            Log::debug("jx", "the school password could not be moved to the credential store");
            return false;
        }
    }
    // Anything else under the key is no password: nothing to keep, nothing to leave in clear.
    dict.remove(kLegacyPasswordKey);
    return true;
}

Value StoreListHelper::defaultStoreList() {
    Value inMemory = jxStoreList();  // the dictionary itself, shared with every reader
    if (inMemory.isDict()) {
        if (inMemory.has(kLegacyPasswordKey) && moveLegacyPassword(inMemory)) writeToPlist(kStoreName, inMemory);
        return inMemory;
    }
    Value dict = readPlistInfo(kStoreName);
    if (dict.isDict() && dict.has(kLegacyPasswordKey) && moveLegacyPassword(dict)) writeToPlist(kStoreName, dict);
    return dict;
}

bool StoreListHelper::keepDefaultPlist(const Value& dict) {
    if (!dict.isNull()) setJxStoreList(dict);
    return writeToPlist(kStoreName, dict);
}

bool StoreListHelper::writeToDefaultPlist(const Value& dict, std::function<void(bool)> done) {
    if (dict.isNull()) return false;
    setJxStoreList(dict);
    if (platform::SaveQueue::shared().save(plistPath(kStoreName), dict, std::move(done))) return true;
    Log::debug("jx", "the store file could not be saved");
    return false;
}

bool StoreListHelper::writeToPlist(const std::string& name, const Value& dict) {
    if (name.empty() || dict.isNull()) return false;
    // A failed write later is logged by the queue and retried; a refused one is lost at once,
    // and a lost "NO" would turn automatic login back on at the next start: say so.
    if (platform::SaveQueue::shared().keep(plistPath(name), dict)) return true;
    Log::debug("jx", "the store file " + name + ".plist could not be saved");
    return false;
}

Value StoreListHelper::readObjectForKey(const std::string& key) { return defaultStoreList()[key]; }

std::string StoreListHelper::schoolPassword() {
    if (auto stored = CredentialStore::read(kPasswordService, kPasswordAccount)) return *stored;
    // A password that could not be moved yet is still where the earlier version left it.
    const Value unmoved = defaultStoreList()[kLegacyPasswordKey];
    return platform::textOf(unmoved);
}

bool StoreListHelper::saveSchoolPassword(const std::string& password) {
    return CredentialStore::write(kPasswordService, kPasswordAccount, password);
}

void StoreListHelper::saveSchoolPasswordLater(const std::string& password, std::function<void(bool)> done) {
    CredentialStore::save(kPasswordService, kPasswordAccount, password, std::move(done));
}

}  // namespace qy
