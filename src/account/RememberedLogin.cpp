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

void RememberedLogin::remember(const std::string& userName, const std::string& password, Told done) {
    auto& defaults = UserDefaults::standard();
    // What the store held before: put back when the preferences cannot name the new password,
    // so the two never disagree.
    std::optional<std::string> previous;
    bool stored = false;
    if (const Value old = defaults.objectForKey(kLegacyPasswordKey); !old.isNull()) {
        // An older clear-text copy would otherwise be moved over the new password on the next
        // read. It goes only once the new one is stored, and this rare save waits for the disk,
        // so a crash just after cannot bring the old password back at the next start.
        previous = platform::scalarText(old);
        platform::FileIO::DiskWaitAllowed wait;
        if (!CredentialStore::write(kStoreService, kStoreAccount, password)) {
            platform::Log::debug("account", "the password could not be remembered");
            done(false);
            return;
        }
        defaults.removeObject(kLegacyPasswordKey);
        defaults.synchronize();
        stored = true;
    } else {
        previous = CredentialStore::read(kStoreService, kStoreAccount);
    }
    auto choose = [userName, previous, done](bool passwordStored) {
        if (!passwordStored) {
            platform::Log::debug("account", "the password could not be remembered");
            done(false);
            return;
        }
        auto undo = [previous, done] {
            // Room for the old password may be gone too: then it goes (a removal always has room),
            // rather than staying beside preferences that do not name it.
            CredentialStore::save(kStoreService, kStoreAccount, previous, [](bool restored) {
                if (!restored) CredentialStore::save(kStoreService, kStoreAccount, std::nullopt, [](bool) {});
            });
            done(false);
        };
        auto choice = Value::dictionary({{kNameKey, userName}, {kRememberKey, true}});
        if (!UserDefaults::standard().set(choice, [undo, done](bool written) {
                if (written) done(true);
                else undo();
            }))
            undo();
    };
    if (stored)
        choose(true);
    else
        CredentialStore::save(kStoreService, kStoreAccount, password, choose);
}

void RememberedLogin::forget(Told done) {
    // The password first: its removal has room even on a full disk (the store keeps some), and
    // frees what the preferences then need. Preferences that cannot be written put the password
    // back, so the two still agree (both or neither); either failure is told.
    const std::string had = password();
    const std::optional<std::string> previous = had.empty() ? std::nullopt : std::optional(had);
    CredentialStore::save(kStoreService, kStoreAccount, std::nullopt, [previous, done](bool removed) {
        if (!removed) {
            platform::Log::debug("account", "the remembered password could not be removed");
            done(false);
            return;
        }
        auto undo = [previous, done] {
            if (previous) CredentialStore::save(kStoreService, kStoreAccount, previous, [](bool) {});
            done(false);
        };
        auto choice = Value::dictionary({{kNameKey, ""}, {kRememberKey, false}});
        if (!UserDefaults::standard().set(choice, [undo, done](bool written) {
                if (!written) {
                    undo();
                    return;
                }
                // An old clear-text copy that could not be moved must not survive a forget either.
                UserDefaults::standard().removeObject(kLegacyPasswordKey);
                done(true);
            }))
            undo();
    });
}

}  // namespace qy
