// Module "jx": the school list and the school login. The other driving-school actions live
// in files of their own and look students up here.
//
// Each school's service address lies on this server ("/jxws/<school>"); the coach photos are
// beneath it ("<wsUrl>/photos/coach1.png"), as a school's own server would serve them.

#include "standin/Jx.h"

#include "platform/core/CalendarClock.h"
#include "standin/Passwords.h"

namespace qy::standin {

namespace {

using platform::CalendarClock;
using platform::Value;

// Serves both as the route prefix and as the part of a school's address that isSchoolPath matches,
// so the sample addresses must change along with it.
constexpr const char* kSchoolPath = "/jxws/";

// The counterpart of jxLoginRecord: the same "loginSuccess" member, but "N" and with the text to
// show.
Value refusal(const std::string& text) {
    auto r = Value::dictionary();
    r.set("loginSuccess", "N");
    r.set("errorString", text);
    return r;
}

// "yyyy-MM-dd" or "today" (the sample student whose birthday is always today).
bool isBirthdayToday(const Value& birthday) {
    if (!birthday.isText()) return false;
    const std::string& text = birthday.text();
    if (text == "today") return true;
    // Other lengths are turned away first, which also keeps substr(5) within the text.
    if (text.size() != 10) return false;
    // Compares month and day and ignores the year: "2001-05-17" is reduced to "05-17".
    return text.substr(5) == jxDate(0).substr(5);
}

// The school of a photo path "<school>/photos/<name>", by the address the path lies under.
bool isSchoolPath(const StandinServer& server, const std::string& school) {
    const Value schools = server.data("jx")["schools"];
    for (const auto& s : schools.items()) {
        const std::string url = server.expand(s["wsUrl"].stringValue());
        const std::string tail = kSchoolPath + school;
        // Compares the end of the address, since the host part varies. The tail includes "/jxws/",
        // so "bc" doesn't match a school at "/jxws/abc". The size test comes first because the
        // subtraction is unsigned and would wrap on a shorter address.
        if (!school.empty() && url.size() >= tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Relies on being routed by kSchoolPath, because it cuts that many characters off the path
// unchecked. For "/jxws/s1/photos/coach1.png" the rest is "s1/photos/coach1.png", the slash is at
// 2 and the picture name starts at 2 + 1 + 7 = 10.
Reply schoolPage(const StandinServer& server, const Request& r) {
    // "/jxws/<school>/photos/<name>"
    const std::string rest = r.path.substr(std::string(kSchoolPath).size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return Reply::text("no such page", 404);
    const std::string school = rest.substr(0, slash);
    const std::string photos = "photos/";
    if (!isSchoolPath(server, school) || rest.compare(slash + 1, photos.size(), photos) != 0)
        return Reply::text("no such page", 404);
    return pictureReply(rest.substr(slash + 1 + photos.size()));
}

Value schools(const StandinServer& server) {
    auto result = Value::dictionary();
    const Value list = server.data("jx")["schools"];
    // Addresses are expanded before they go out, and the app sends one back as "wsUrl" at login.
    // Missing data gives an empty array.
    result.set("array", list.isArray() ? server.expand(list) : Value::array());
    return result;
}

// Checks the school first, then the account, its school and its password. An account is thus
// refused at any school but its own, even with the right password.
Value login(const StandinServer& server, const Request& r) {
    const std::string user = r.field("user");
    const std::string password = r.field("password");
    if (user.empty() || password.empty()) return refusal("请输入用户名和密码");
    const Value school = jxSchoolByUrl(server, r.field("wsUrl"));
    if (!school) return refusal("驾校信息不存在，请重新选择驾校");
    const Value account = jxStudent(server, user);
    // The missing account is tested first, so the password check runs only on a real record of the
    // chosen school.
    if (!account || account["scId"].stringValue() != school["scId"].stringValue() ||
        !verifyPassword(password, account["passwordHash"].stringValue()))
        return refusal("用户名或密码错误");
    // An account's own refusal text is given only after the password matched, so others get the
    // general answer.
    if (account.has("refusal")) return refusal(account["refusal"].stringValue());
    return server.expand(jxLoginRecord(account));
}

}  // namespace

std::string jxDate(int daysFromToday) {
    const std::tm today = CalendarClock::localTime(CalendarClock::shared().now());
    // Noon, so a daylight-saving change cannot push the day over a boundary.
    auto when = CalendarClock::fromLocal(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday + daysFromToday, 12);
    // If the conversion gives nothing, the result is today's date, whatever the offset.
    return CalendarClock::formatLocal(when.value_or(CalendarClock::shared().now()), "%Y-%m-%d");
}

Value jxSchoolByUrl(const StandinServer& server, const std::string& wsUrl) {
    if (wsUrl.empty()) return {};
    const Value list = server.data("jx")["schools"];
    // The stored address is expanded before comparing, because the app sends back the expanded
    // form it got from the school list.
    for (const auto& s : list.items())
        if (s.has("wsUrl") && server.expand(s["wsUrl"].stringValue()) == wsUrl) return server.expand(s);
    return {};
}

Value jxSchoolById(const StandinServer& server, const std::string& scId) {
    const Value list = server.data("jx")["schools"];
    for (const auto& s : list.items())
        if (!scId.empty() && s["scId"].stringValue() == scId) return server.expand(s);
    return {};
}

// Returns the record unexpanded, unlike the school lookups, so login expands what it sends. The
// first record with the id wins.
Value jxStudent(const StandinServer& server, const std::string& studentId) {
    if (studentId.empty()) return {};
    const Value list = server.data("jx")["students"];
    for (const auto& s : list.items())
        if (s["user"].stringValue() == studentId) return s;
    return {};
}

Value jxSchoolOfStudent(const StandinServer& server, const std::string& studentId) {
    const Value student = jxStudent(server, studentId);
    return student ? jxSchoolById(server, student["scId"].stringValue()) : Value();
}

Value jxLoginRecord(const Value& account) {
    auto record = Value::dictionary();
    record.set("loginSuccess", "Y");
    // A student without a stage gets no "state" member at all, rather than an empty one.
    if (account["state"].isDict()) record.set("state", account["state"].deepCopy());
    // The copy matters: values share their storage, so setting "ifBirthday" on the original would
    // write it into the stored account.
    Value info = account["stuInfo"].isDict() ? account["stuInfo"].deepCopy() : Value::dictionary();
    info.set("ifBirthday", isBirthdayToday(account["birthday"]) ? "Y" : "N");
    record.set("stuInfo", info);
    return record;
}

// Runs the change inside updateData, on the first matching student only. The callback must set
// members on the value it gets: assigning a whole new value would replace just the local handle
// and leave the stored account as it was.
bool updateJxStudent(StandinServer& server, const std::string& studentId, const std::function<void(Value&)>& change) {
    bool found = false;
    server.updateData("jx", [&](Value& jx) {
        Value list = jx["students"];  // shares the stored array
        for (size_t i = 0; i < list.count() && !found; ++i) {
            Value s = list[i];
            if (!studentId.empty() && s["user"].stringValue() == studentId) {
                change(s);
                found = true;
            }
        }
    });
    return found;
}

void installJx(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addAction("jx", "getSchools", [s](const Request&) { return schools(*s); });
    server.addAction("jx", "jxLogin", [s](const Request& r) { return login(*s, r); });
    server.addPagePrefix(kSchoolPath, [s](const Request& r) { return schoolPage(*s, r); });
}

}  // namespace qy::standin
