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
// This file is their one writer: the rest of the app reads them through the functions below
// and changes them only through the named operations (a login of each kind applied under its
// turn, each logout, the student's new team), so that every road into them keeps the order of
// what the person asked for. Records are shared dictionaries: a reader gets the record itself.
// The application delegate, the seventh such value, is sharedAppDelegate() in app/.

#include <cstdint>

#include "platform/core/Value.h"

namespace qy {

const platform::Value& appLoginFlag();
const platform::Value& ticketLoginInfo();
const platform::Value& ticketUserId();
const platform::Value& jxLoginInfo();
const platform::Value& jxServiceUrl();
const platform::Value& jxStudentId();
const platform::Value& jxStoreList();

// True when appLoginFlag is anything but "0".
bool isAppLoggedIn();

// The values as at launch: "0" and nothing else; no login is out.
void resetLoginState();

// The three logins that write the login state: the common one, the coach-ticket service's and
// the driving school's.
enum class LoginKind { Common, Ticket, School };

// One login sent, placed in the order of every login and logout of the run: the one owner of
// that order, so a reply answered late cannot undo what the person asked for after it. Its reply
// sets the login state only while the turn stands: no later login of its kind was sent and no
// logout of its kind came since. The common login's ticket and school parts stand only while
// no later ticket or school login was sent and no logout of that part came either (the person
// asked for that one last).
class LoginTurn {
public:
    bool stands() const { return standsFor(m_kind); }
    bool standsFor(LoginKind part) const;

private:
    friend LoginTurn startLogin(LoginKind kind);
    LoginTurn(LoginKind kind, uint64_t serial) : m_kind(kind), m_serial(serial) {}
    LoginKind m_kind;
    uint64_t m_serial;
};

// A login of this kind is sent now. The ticket login logs the person out of the ticket service
// until its reply, the school login likewise out of the school (its record goes; the student
// id and the address stay until the reply); the common login changes nothing until its reply.
LoginTurn startLogin(LoginKind kind);

// Posted (no object) when a common login or the home screen's logout has set appLoginFlag, so
// what shows it follows a login answered after its page had gone.
inline constexpr const char* kAppLoginChanged = "QYAppLoginChanged";

// A successful common login's reply result: the flag set, the ticket values replaced by
// "wszfLogin" when its "success" is "1", the school values replaced by "jxLogin" when its
// "loginSuccess" is "Y" (the student id from "userinfo" "str3"); the school address is set
// only then and is otherwise kept. Nothing when the turn no longer stands; the ticket or school
// values stay as they are when a later login or logout of that kind came meanwhile.
void applyCommonLogin(const platform::Value& result, const LoginTurn& turn);

// A ticket login's reply result (refused ones too: "success" tells): the record and its
// "userId". False, and nothing set, when the turn no longer stands.
bool applyTicketLogin(const platform::Value& result, const LoginTurn& turn);

// A school login the school accepted: its record, the student id and the school's address set
// together. A failed one (refused, no envelope, no answer): record and address none, the
// student id as it was. False, and nothing set, when the turn no longer stands.
bool applySchoolLogin(const platform::Value& record, const platform::Value& studentId,
                      const platform::Value& serviceUrl, const LoginTurn& turn);
bool failSchoolLogin(const LoginTurn& turn);

// The home screen's 注销: "0", and the ticket and school records and ids cleared (the school's
// service address stays); every login out then sets nothing when answered.
void logoutLoginState();
// The school's 退出登录: the school record cleared (student id and address stay); a school
// login out, and the school part of a common login out, then set nothing when answered.
void logoutSchool();

// A team join or switch that the school confirmed for this student: the record's "stuInfo"
// "teamName" changed in place. False when the school login now held is not that student's.
bool setSchoolTeam(const platform::Value& team, const platform::Value& studentId);

// The driving-school store in memory; its writer is StoreListHelper.
void setJxStoreList(const platform::Value& store);

}  // namespace qy
