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

    // After a successful login: remember both (on) or forget both (off).
    static void remember(const std::string& userName, const std::string& password);
    // done(false) on the main loop when the password could not be removed or the choice not
    // written (the next start would still fill the form in).
    static void forget(std::function<void(bool forgotten)> done = {});

private:
    // The old password when it could not be moved (it then stays where it was).
    static std::optional<std::string> moveLegacyPassword();
};

}  // namespace qy
