#pragma once
// The common login remembered between runs: the flag "yes" and the user name "name" in the
// user defaults, the password in the secure credential store. An earlier version kept the
// password in the user defaults under "password"; whichever reader comes first moves it into
// the store, and the old value goes only once the store has taken it.

#include <functional>
#include <optional>
#include <string>

namespace qy {

class RememberedLogin {
public:
    static constexpr const char* kRememberKey = "yes";
    static constexpr const char* kNameKey = "name";
    // Where an earlier version left the password in clear.
    static constexpr const char* kLegacyPasswordKey = "password";
    // The credential store entry of the common account.
    static constexpr const char* kStoreService = "qingyu.common-account";
    static constexpr const char* kStoreAccount = "remembered-password";

    static bool isRemembered();
    static std::string userName();
    // The one read of the remembered password for every reader (empty when none); moves a
    // password left in the user defaults first.
    static std::string password();

    // After a successful login, the person's choice: remember both (on) or forget both (off).
    // The preferences and the credential store change together or not at all, and done(kept)
    // comes on the main loop once both are on disk, or false once the choice was undone (or,
    // for a forget, the password could not be removed): the next start would not find it.
    using Told = std::function<void(bool kept)>;
    static void remember(const std::string& userName, const std::string& password, Told done);
    static void forget(Told done);

private:
    // The old password when it could not be moved (it then stays where it was).
    static std::optional<std::string> moveLegacyPassword();
};

}  // namespace qy
