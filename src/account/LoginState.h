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
// the school's service address stays. A login sent before it and answered after it sets no
// login state (LoginTurn): the person logged out after asking.
void logoutLoginState();

// The three logins that write the login state: the common one, the coach-ticket service's and
// the driving school's.
enum class LoginKind { Common, Ticket, School };

// One login sent, placed in the order of every login and logout of the run: the one owner of
// that order, so a reply answered late cannot undo what the person asked for after it. Its reply
// sets the login state only while the turn stands: no later login of its kind was sent and no
// logout came since. The common login's ticket and school parts stand only while no later ticket
// or school login was sent either (the person asked for that one last).
class LoginTurn {
public:
    static LoginTurn begin(LoginKind kind);
    bool stands() const { return standsFor(m_kind); }
    bool standsFor(LoginKind part) const;

private:
    LoginTurn(LoginKind kind, uint64_t serial, uint64_t logouts) : m_kind(kind), m_serial(serial), m_logouts(logouts) {}
    LoginKind m_kind;
    uint64_t m_serial;
    uint64_t m_logouts;
};

// Posted (no object) when a common login or the home screen's logout has set appLoginFlag, so
// what shows it follows a login answered after its page had gone.
inline constexpr const char* kAppLoginChanged = "QYAppLoginChanged";

// A successful common login's reply result: the flag set, the ticket values replaced by
// "wszfLogin" when its "success" is "1", the school values replaced by "jxLogin" when its
// "loginSuccess" is "Y" (the student id from "userinfo" "str3"); the school address is set
// only then and is otherwise kept. Nothing when the turn no longer stands; the ticket or school
// values stay as they are when a later login of that kind was sent meanwhile.
void applyCommonLogin(const platform::Value& result, const LoginTurn& turn);

}  // namespace qy
