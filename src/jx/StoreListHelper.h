#pragma once
// The driving-school store: the last successful school login ("user", the school record
// "JxFlag") and the automatic-login choice ("autoLogin" "YES"/"NO"), kept between runs in a
// property list. The file's path is the Documents path immediately followed by "store.plist"
// (no separator, so it lies beside Documents): files already on phones are found there.
//
// jxStoreList holds the dictionary last written; while it is set, readers get that very
// dictionary instead of the file. The school password is kept in the credential store, never
// in the file; a file of an earlier version that holds it has it moved on first read.
// Main loop only.

#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace qy {

class StoreListHelper {
public:
    static constexpr const char* kStoreName = "store";
    static constexpr const char* kUserKey = "user";
    static constexpr const char* kSchoolKey = "JxFlag";
    static constexpr const char* kAutoLoginKey = "autoLogin";
    // Where an earlier version left the school password in clear.
    static constexpr const char* kLegacyPasswordKey = "password";
    // The credential store entry of the school login.
    static constexpr const char* kPasswordService = "qingyu.driving-school";
    static constexpr const char* kPasswordAccount = "remembered-password";

    // jxStoreList when set, else the file read afresh (without setting jxStoreList); none when
    // neither exists.
    static platform::Value defaultStoreList();
    // The dictionary of the file "<Documents path><name>.plist", or none.
    static platform::Value readPlistInfo(const std::string& name);
    // A dictionary becomes jxStoreList, then it is saved as the store file. A person's change
    // cannot be saved untold: done(written) on the main loop once the write ended (not called
    // when the save was refused; false is returned then). A failed write is not retried: it is
    // the caller's to undo and tell.
    static bool writeToDefaultPlist(const platform::Value& dict, std::function<void(bool)> done);
    // The same for what the app sets on its own (the first start's automatic-login default, a
    // choice already told as not kept): a failed write is retried at the next save.
    static bool keepDefaultPlist(const platform::Value& dict);
    // Saves through SaveQueue (atomically, off the main loop; a failed write keeps the file as
    // it was and is retried). False when either is missing or the dictionary has no
    // property-list form.
    static bool writeToPlist(const std::string& name, const platform::Value& dict);
    static platform::Value readObjectForKey(const std::string& key);

    static std::string plistPath(const std::string& name);

    // The remembered school password ("" when none).
    static std::string schoolPassword();
    // True when the credential store took it.
    static bool saveSchoolPassword(const std::string& password);
    // The same off the main loop: schoolPassword() answers it at once; done(stored) comes later.
    static void saveSchoolPasswordLater(const std::string& password, std::function<void(bool)> done = {});

private:
    // Moves an old clear-text password out of the dictionary; false when it had to stay.
    static bool moveLegacyPassword(platform::Value& dict);
};

}  // namespace qy
