#pragma once
// Who is logged in, as every section reads it: process-wide values held in memory only, so
// each launch starts logged out. Main loop only.
//
//   appLoginFlag     text "0" (nobody) or "1" (the common account is logged in)
//   ticketLoginInfo  the coach-ticket login record (its "success" "1" means logged in), or none
//   ticketUserId     the coach-ticket user id, or none
//   jxLoginInfo      the driving-school login record ("loginSuccess", "state", "stuInfo"), or none
//   jxServiceUrl     the logged-in school's own web-service address, or none
//   jxStudentId      the student id driving-school requests send as "strStuId", or none
//   jxStoreList      the driving-school store ("user", "JxFlag", "autoLogin") as last written,
//                    or none before the first write of a run (jx/StoreListHelper.h)
//
// Each accessor answers the value itself: assigning to it is the write. Records are shared
// dictionaries, so a change made inside one (a new team name) is seen by every reader.
// The application delegate, the seventh such value, is sharedAppDelegate() in app/.

#include <cstdint>

#include "platform/core/Value.h"

namespace qy {

platform::Value& appLoginFlag();
platform::Value& ticketLoginInfo();
platform::Value& ticketUserId();
platform::Value& jxLoginInfo();
platform::Value& jxServiceUrl();
platform::Value& jxStudentId();
platform::Value& jxStoreList();

// True when appLoginFlag is anything but "0".
bool isAppLoggedIn();

// The values as at launch: "0" and nothing else.
void resetLoginState();

// The home screen's logout: "0", and the ticket and school records and ids cleared;
// the school's service address stays.
void logoutLoginState();
// How many such logouts this run has had: a login sent before one and answered after it sets
// no login state, as the person logged out after asking.
uint64_t logoutCount();

// Posted (no object) when a common login or the home screen's logout has set appLoginFlag, so
// what shows it follows a login answered after its page had gone.
inline constexpr const char* kAppLoginChanged = "QYAppLoginChanged";

// A successful common login's reply result: the flag set, the ticket values replaced by
// "wszfLogin" when its "success" is "1", the school values replaced by "jxLogin" when its
// "loginSuccess" is "Y" (the student id from "userinfo" "str3"); the school address is set
// only then and is otherwise kept.
void applyCommonLogin(const platform::Value& result);

}  // namespace qy
