#include "account/RememberedLogin.h"

#include <functional>
#include <memory>

#include "platform/core/CredentialStore.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/ValueText.h"

namespace qy {

using platform::CredentialStore;
using platform::UserDefaults;
using platform::Value;

bool RememberedLogin::isRemembered() { return UserDefaults::standard().boolForKey(kRememberKey); }

std::string RememberedLogin::userName() { return UserDefaults::standard().stringForKey(kNameKey).value_or(""); }

std::optional<std::string> RememberedLogin::moveLegacyPassword() {
    auto& defaults = UserDefaults::standard();
    const Value old = defaults.objectForKey(kLegacyPasswordKey);
    if (old.isNull()) return std::nullopt;
    if (const auto password = platform::scalarText(old)) {
        // Removed only once the store holds it: a failed store write keeps the password where
        // it was, to be moved by a later read, rather than losing it.
        platform::FileIO::DiskWaitAllowed wait;  // rare: once, for a password an older version left
        if (!CredentialStore::write(kStoreService, kStoreAccount, *password)) {
            platform::Log::debug("account", "the remembered password could not be moved to the credential store");
            return password;
        }
    }
    // Anything else under the key is no password: nothing to keep, nothing to leave in clear.
    defaults.removeObject(kLegacyPasswordKey);
    return std::nullopt;
}

std::string RememberedLogin::password() {
    // Until the move succeeds the old place is the only one that holds the password.
    if (auto unmoved = moveLegacyPassword()) return *unmoved;
    return CredentialStore::read(kStoreService, kStoreAccount).value_or("");
}

void RememberedLogin::remember(const std::string& userName, const std::string& password) {
    auto& defaults = UserDefaults::standard();
    defaults.setString(kNameKey, userName);
    if (defaults.objectForKey(kLegacyPasswordKey).isNull()) {
        // Written off the main loop; password() answers it at once.
        CredentialStore::save(kStoreService, kStoreAccount, password, [](bool stored) {
            if (!stored) platform::Log::debug("account", "the password could not be remembered");
        });
    } else if (platform::FileIO::DiskWaitAllowed wait; CredentialStore::write(kStoreService, kStoreAccount, password)) {
        // An older clear-text copy would otherwise be moved over the new password on the next
        // read. It goes only once the new one is stored, and this rare save waits for the disk,
        // so a crash just after cannot bring the old password back at the next start.
        defaults.removeObject(kLegacyPasswordKey);
        defaults.synchronize();
    } else {
        platform::Log::debug("account", "the password could not be remembered");
    }
    defaults.setBool(kRememberKey, true);
}

void RememberedLogin::forget(std::function<void(bool forgotten)> done) {
    // Told once, when both the password's removal and the preferences' write have ended.
    struct Outcome {
        int left = 2;
        bool ok = true;
        std::function<void(bool)> done;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->done = std::move(done);
    auto ended = [outcome](bool ok) {
        outcome->ok = outcome->ok && ok;
        if (--outcome->left == 0 && outcome->done) outcome->done(outcome->ok);
    };
    auto& defaults = UserDefaults::standard();
    defaults.setString(kNameKey, "");
    CredentialStore::save(kStoreService, kStoreAccount, std::nullopt, [ended](bool removed) {
        if (!removed) platform::Log::debug("account", "the remembered password could not be removed");
        ended(removed);
    });
    // An old clear-text copy must not survive a forget either.
    defaults.removeObject(kLegacyPasswordKey);
    defaults.setBool(kRememberKey, false);
    defaults.whenWritten(ended);
}

}  // namespace qy
