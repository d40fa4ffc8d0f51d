// Module "common" of the operator's web services: the common account, usage events,
// the notice count, the version check, bus times, transfer plans and the notices page.

#include <openssl/rand.h>

#include "standin/Forms.h"
#include "standin/Passwords.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::Value;

// The answer shape shared by the account actions: "success" is the text "1" or "0", not a number
// or boolean.
Value message(const std::string& success, const std::string& text) {
    auto r = Value::dictionary();
    r.set("success", success);
    r.set("message", text);
    return r;
}

std::string randomDigits(size_t n) {
    std::string out;
    unsigned char bytes[32];
    if (n > sizeof bytes || RAND_bytes(bytes, int(n)) != 1) return std::string(n, '0');
    // Each random byte gives one digit by its remainder, so 137 becomes '7'. The buffer limits n
    // to 32.
    for (size_t i = 0; i < n; ++i) out += char('0' + bytes[i] % 10);
    return out;
}

std::string randomToken() {
    static const char* digits = "0123456789ABCDEF";
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "0";
    std::string out;
    // The high half of a byte goes first, so 0xA7 is written "A7" and 16 bytes make 32 characters.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The user record of that name in the "users" set, or none.
Value findUser(const Value& users, const std::string& name) {
    // The comparison is exact and case-sensitive, and the first record of a name wins.
    // registerUser relies on this lookup to keep names unique.
    for (const auto& user : users.items())
        if (user["userName"].stringValue() == name) return user;
    return {};
}

// A stored hash takes precedence: when it is there, a plain "password" in the same record is not
// looked at. A record with neither never matches.
bool passwordMatches(const Value& user, const std::string& password) {
    if (user.has("passwordHash")) return verifyPassword(password, user["passwordHash"].stringValue());
    // Records that tests put in memory may carry the password itself.
    return user.has("password") && user["password"].stringValue() == password;
}

// Builds the whole Reply itself rather than a result Value, because success also has to set a
// header. Refusals go out as ordinary envelopes with "success" "0".
Reply login(StandinServer& server, const Request& r) {
    const std::string name = r.field("userName");
    const std::string password = r.field("password");
    if (name.empty() || password.empty()) return Reply::envelope(message("0", "请输入用户名和密码"));
    Value user = findUser(server.data("users"), name);
    // An unknown name and a wrong password get the same text, so the answer doesn't tell which of
    // the two was wrong.
    if (!user || !passwordMatches(user, password)) return Reply::envelope(message("0", "用户名或密码错误"));

    Value result = message("1", "登录成功");
    // Members are copied by name instead of returning the record, which also holds "passwordHash"
    // and "phone". A member the user lacks is left out of the answer.
    for (const char* member : {"wszfLogin", "jxLogin", "userinfo"})
        if (user.has(member)) result.set(member, server.expand(user[member]));

    // A session cookie, so the client's cookie handling is exercised by every later request.
    std::string session = randomToken();
    // Maps the token to the user name. The set is turned into a dictionary first if it isn't one
    // yet, so the first login needs no prepared data.
    server.updateData("sessions", [&](Value& sessions) {
        if (!sessions.isDict()) sessions = Value::dictionary();
        sessions.set(session, name);
    });
    Reply reply = Reply::envelope(result);
    reply.headers.emplace_back("Set-Cookie", "JSESSIONID=" + session + "; Path=/; HttpOnly");
    return reply;
}

// Works in three steps whose order matters: check the code, claim the name, then use up the code.
// A refusal at either of the first two returns before the code is removed.
Value registerUser(StandinServer& server, const Request& r) {
    const std::string name = r.field("userName");
    const std::string password = r.field("password");
    const std::string phone = r.field("phoneNo");
    const std::string code = r.field("validateCode");
    if (name.empty() || password.empty()) return message("0", "用户名和密码不能为空");
    if (phone.empty()) return message("0", "请输入手机号");

    std::string refusal;
    // The lambda can't return from registerUser, so it reports through "refusal", which is tested
    // once the update is over. An empty code is refused before the comparison, whatever a phone
    // without a stored code would read as.
    server.updateData("validateCodes", [&](Value& codes) {
        if (!codes.isDict() || code.empty() || codes[phone].stringValue() != code) refusal = "验证码错误";
    });
    if (!refusal.empty()) return message("0", refusal);
    // Check and add under one lock so two registrations of one name cannot both pass.
    server.updateData("users", [&](Value& users) {
        if (!users.isArray()) users = Value::array();
        if (findUser(users, name)) {
            refusal = "用户名已存在";
            return;
        }
        auto user = Value::dictionary();
        user.set("userName", name);
        // The record keeps the hash alone, which passwordMatches later finds by the presence of
        // "passwordHash".
        user.set("passwordHash", hashPassword(password));
        user.set("phone", phone);
        users.append(user);
    });
    if (!refusal.empty()) return message("0", refusal);
    // Removed only after the user was added, so a code registers once, but someone whose chosen
    // name was taken can try another name with the same code.
    server.updateData("validateCodes", [&](Value& codes) { codes.remove(phone); });
    return message("1", "注册成功");
}

// Stores a six-digit code under the phone number for registerUser to compare. The number arrives
// here as "telNo" and there as "phoneNo", and the two texts must be identical for the code to be
// found.
Value getValidateCode(StandinServer& server, const Request& r) {
    const std::string phone = r.field("telNo");
    if (phone.empty()) return message("0", "请输入手机号");
    std::string code = randomDigits(6);
    server.updateData("validateCodes", [&](Value& codes) {
        if (!codes.isDict()) codes = Value::dictionary();
        // A second request for the same phone overwrites the first code, so the latest one is what
        // counts.
        codes.set(phone, code);
    });
    // Stands for the text message the phone would receive.
    server.log("sms: " + phone + " code " + code);
    return message("1", "验证码已发送");
}

Value getPassword(StandinServer& server, const Request& r) {
    const std::string phone = r.field("telNo");
    const std::string name = r.field("userName");
    if (phone.empty() || name.empty()) return message("0", "请输入手机号和用户名");
    Value user = findUser(server.data("users"), name);
    // Name and phone must belong to the same record. An unknown name gets the same answer as a
    // wrong phone.
    if (!user || user["phone"].stringValue() != phone) return message("0", "用户名与手机号不匹配");
    // The password itself is never sent back; the operator resets it by text message.
    server.log("密码重置短信已发送至 " + phone);
    return message("1", "新密码已发送至您的手机，请注意查收");
}

Value noticeIds(StandinServer& server) {
    std::string ids;
    const Value notices = server.data("notices");  // items() refers into it
    for (const auto& notice : notices.items()) {
        // The comma goes before each id but the first, so ids 3 and 5 give "3,5" and no notices
        // give an empty text.
        if (!ids.empty()) ids += ",";
        ids += notice["id"].stringValue();
    }
    auto result = Value::dictionary();
    result.set("ids", ids);
    return result;
}

// Answers as plain JSON with its own "status" member, not in the envelope that the other replies
// here use.
Reply checkUpdate(StandinServer& server) {
    Value version = server.expand(server.data("version"));
    auto reply = Value::dictionary();
    reply.set("status", "200");
    for (const char* member : {"version", "versionText", "updateUrl", "forceUpdate"})
        if (version.has(member)) reply.set(member, version[member]);
    return Reply::json(reply);
}

Reply busQuery(StandinServer& server, const Request& r) {
    const std::string id = r.field("runPathId");
    // Kept in a named value because items() refers into it during the loop.
    const Value lines = server.data("bus")["lines"];
    for (const auto& line : lines.items())
        if (line["runPathId"].stringValue() == id && line.has("times")) return Reply::envelope(line["times"]);
    return Reply::failure("线路不存在", "404");
}

// Looks for a prepared plan whose two ends equal the asked texts exactly. Direction counts: a plan
// from A to B doesn't answer B to A. The first match wins.
Value transfer(StandinServer& server, const Request& r) {
    const std::string start = r.field("start");
    const std::string end = r.field("end");
    const Value transfers = server.data("bus")["transfers"];
    for (const auto& t : transfers.items()) {
        if (t["start"].stringValue() == start && t["end"].stringValue() == end) {
            auto result = Value::dictionary();
            result.set("array", t["array"].isArray() ? t["array"] : Value::array());
            return result;
        }
    }
    // No plan is a normal answer with an empty array, not a failure, so the caller reads "array"
    // the same way in both cases.
    auto result = Value::dictionary();
    result.set("array", Value::array());
    return result;
}

// The bus search tab's notices strip: each notice links "appinterface://notice#<id>",
// which the app turns into the operator's notice page.
Reply noticesPage(StandinServer& server) {
    std::string body = "<h3>公告</h3>\n<ul>\n";
    const Value notices = server.data("notices");  // items() refers into it
    for (const auto& notice : notices.items()) {
        // htmlDocument inserts the body as it is, so the id and title must be escaped here. A
        // quote in an id would otherwise end the href early.
        body += "<li><a href=\"appinterface://notice#" + htmlEscape(notice["id"].stringValue()) + "\">" +
                htmlEscape(notice["title"].stringValue()) + "</a></li>\n";
    }
    body += "</ul>";
    return Reply::html(htmlDocument("公告", body));
}

}  // namespace

// Handlers that build their own Reply (cookie, bare JSON, failure or HTML) go in through
// addReplyAction, and those returning just a result Value through addAction. A handler's return
// type and its registration have to change together.
void installCommon(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addReplyAction("common", "login", [s](const Request& r) { return login(*s, r); });
    server.addAction("common", "register", [s](const Request& r) { return registerUser(*s, r); });
    server.addAction("common", "getValidateCode", [s](const Request& r) { return getValidateCode(*s, r); });
    server.addAction("common", "getPassword", [s](const Request& r) { return getPassword(*s, r); });
    server.addAction("common", "statistic", [](const Request&) { return message("1", "ok"); });
    server.addAction("common", "getNoticeNum", [s](const Request&) { return noticeIds(*s); });
    // Registered under an empty module name, unlike the other actions here, which belong to
    // "common".
    server.addReplyAction("", "check_update.jsp", [s](const Request&) { return checkUpdate(*s); });
    server.addReplyAction("common", "busQuery", [s](const Request& r) { return busQuery(*s, r); });
    server.addAction("common", "transfer", [s](const Request& r) { return transfer(*s, r); });
    server.addReplyAction("common", "notices.jsp", [s](const Request&) { return noticesPage(*s); });
}

}  // namespace qy::standin
