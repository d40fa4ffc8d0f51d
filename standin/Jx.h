#pragma once
// Module "jx" of the stand-in: the sample driving schools and their student accounts
// (data set "jx": "schools" and "students"), for every jx action to look up.
//
// A student's id is the user name the school gave (the app sends it as "strStuId" after a
// school login); the common demo account's id is the one of its "userinfo" "str3".

#include <functional>
#include <string>

#include "platform/core/Value.h"
#include "standin/StandinServer.h"

namespace qy::standin {

// The school of that service address as the app sends it (addresses expanded), or none.
platform::Value jxSchoolByUrl(const StandinServer& server, const std::string& wsUrl);
// The school of that number ("1" and 1 alike), or none.
platform::Value jxSchoolById(const StandinServer& server, const std::string& scId);
// The account of that student id, or none. Holds "user", "scId", "state" (when the student
// has a stage), "stuInfo" and more; never hand it out whole ("passwordHash").
platform::Value jxStudent(const StandinServer& server, const std::string& studentId);
// The school of that student, or none.
platform::Value jxSchoolOfStudent(const StandinServer& server, const std::string& studentId);
// The login record of an account as "jxLogin" answers it: "loginSuccess" "Y", "state" and
// "stuInfo" (with "ifBirthday" "Y" on the student's birthday by the calendar clock).
platform::Value jxLoginRecord(const platform::Value& account);
// Changes one student's account in place (e.g. a new "stuInfo" "teamName"); false when
// there is no such student.
bool updateJxStudent(StandinServer& server, const std::string& studentId,
                     const std::function<void(platform::Value&)>& change);

// The calendar clock's local date moved by a number of days, as "yyyy-MM-dd".
std::string jxDate(int daysFromToday);

}  // namespace qy::standin
