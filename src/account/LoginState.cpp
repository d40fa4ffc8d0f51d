#include "account/LoginState.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/ValueText.h"

namespace qy {

using platform::Value;

namespace {

// The values themselves: nobody outside this file holds a writable reference.
struct Values {
    Value appLoginFlag{"0"};
    Value ticketLoginInfo, ticketUserId;
    Value jxLoginInfo, jxServiceUrl, jxStudentId;
    Value jxStoreList;
};
Values& values() {
    static Values v;
    return v;
}

// Every login sent and every logout gets the next serial; per kind, the serial of the newest
// login sent and of the last logout that ended that kind.
struct LoginOrder {
    uint64_t serial = 0;
    uint64_t newest[3] = {0, 0, 0};
    uint64_t ended[3] = {0, 0, 0};
};
LoginOrder& loginOrder() {
    static LoginOrder order;
    return order;
}

void end(std::initializer_list<LoginKind> kinds) {
    auto& order = loginOrder();
    const uint64_t serial = ++order.serial;
    for (LoginKind kind : kinds) order.ended[int(kind)] = serial;
}

}  // namespace

const Value& appLoginFlag() { return values().appLoginFlag; }
const Value& ticketLoginInfo() { return values().ticketLoginInfo; }
const Value& ticketUserId() { return values().ticketUserId; }
const Value& jxLoginInfo() { return values().jxLoginInfo; }
const Value& jxServiceUrl() { return values().jxServiceUrl; }
const Value& jxStudentId() { return values().jxStudentId; }
const Value& jxStoreList() { return values().jxStoreList; }

bool isAppLoggedIn() {
    // A value that is not text reads as logged out rather than logged in.
    return appLoginFlag().isText() && appLoginFlag().text() != "0";
}

void resetLoginState() {
    values() = Values{};
    // Nothing is out at launch either.
    end({LoginKind::Common, LoginKind::Ticket, LoginKind::School});
}

LoginTurn startLogin(LoginKind kind) {
    auto& order = loginOrder();
    const uint64_t serial = ++order.serial;
    order.newest[int(kind)] = serial;
    auto& v = values();
    if (kind == LoginKind::Ticket) {
        v.ticketLoginInfo = Value();
        v.ticketUserId = Value();
    } else if (kind == LoginKind::School) {
        v.jxLoginInfo = Value();
    }
    return LoginTurn(kind, serial);
}

bool LoginTurn::standsFor(LoginKind part) const {
    const auto& order = loginOrder();
    const auto after = [&](LoginKind kind) {
        return order.newest[int(kind)] <= m_serial && order.ended[int(kind)] < m_serial;
    };
    return order.newest[int(m_kind)] == m_serial && after(m_kind) && after(part);
}

void logoutLoginState() {
    end({LoginKind::Common, LoginKind::Ticket, LoginKind::School});
    auto& v = values();
    v.appLoginFlag = Value("0");
    v.ticketLoginInfo = Value();
    v.ticketUserId = Value();
    v.jxLoginInfo = Value();
    v.jxStudentId = Value();
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

void logoutSchool() {
    end({LoginKind::School});
    values().jxLoginInfo = Value();
}

void applyCommonLogin(const Value& result, const LoginTurn& turn) {
    if (!turn.stands()) return;
    auto& v = values();
    v.appLoginFlag = Value("1");

    // Likewise a ticket login asked for after it decides the ticket values.
    if (turn.standsFor(LoginKind::Ticket)) {
        const Value ticket = result["wszfLogin"];
        v.ticketLoginInfo = Value();
        v.ticketUserId = Value();
        if (ticket.isDict() && ticket["success"] == Value("1")) {
            v.ticketLoginInfo = ticket;
            v.ticketUserId = ticket["userId"];
        }
    }

    // A school login asked for after this one, or the school's logout, decides the school values.
    if (turn.standsFor(LoginKind::School)) {
        v.jxLoginInfo = Value();
        v.jxStudentId = Value();
        const Value school = result["jxLogin"];
        if (school.isDict() && school["loginSuccess"] == Value("Y")) {
            v.jxLoginInfo = school;
            v.jxServiceUrl = school["jxWsUrl"];
            const Value info = result["userinfo"];
            if (info) v.jxStudentId = info["str3"];
        }
    }
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

bool applyTicketLogin(const Value& result, const LoginTurn& turn) {
    if (!turn.stands()) return false;
    values().ticketLoginInfo = result;
    values().ticketUserId = result["userId"];
    return true;
}

bool applySchoolLogin(const Value& record, const Value& studentId, const Value& serviceUrl, const LoginTurn& turn) {
    if (!turn.stands()) return false;
    auto& v = values();
    v.jxLoginInfo = record;
    v.jxStudentId = studentId;
    v.jxServiceUrl = serviceUrl;
    return true;
}

bool failSchoolLogin(const LoginTurn& turn) {
    if (!turn.stands()) return false;
    values().jxLoginInfo = Value();
    values().jxServiceUrl = Value();
    return true;
}

bool setSchoolTeam(const Value& team, const Value& studentId) {
    Value info = values().jxLoginInfo;  // the record itself: every reader sees the new team
    if (!info.isDict() || platform::textOf(values().jxStudentId) != platform::textOf(studentId)) return false;
    Value stuInfo = info["stuInfo"];
    if (!stuInfo.isDict()) {
        stuInfo = Value::dictionary();
        info.set("stuInfo", stuInfo);
    }
    stuInfo.set("teamName", team);
    return true;
}

void setJxStoreList(const Value& store) { values().jxStoreList = store; }

}  // namespace qy
