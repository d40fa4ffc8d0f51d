#include "account/LoginState.h"

#include "platform/core/NotificationCenter.h"

namespace qy {

using platform::Value;

Value& appLoginFlag() {
    static Value v("0");
    return v;
}

Value& ticketLoginInfo() {
    static Value v;
    return v;
}

Value& ticketUserId() {
    static Value v;
    return v;
}

Value& jxLoginInfo() {
    static Value v;
    return v;
}

Value& jxServiceUrl() {
    static Value v;
    return v;
}

Value& jxStudentId() {
    static Value v;
    return v;
}

Value& jxStoreList() {
    static Value v;
    return v;
}

bool isAppLoggedIn() {
    // A value that is not text reads as logged out rather than logged in.
    return appLoginFlag().isText() && appLoginFlag().text() != "0";
}

void resetLoginState() {
    appLoginFlag() = Value("0");
    ticketLoginInfo() = Value();
    ticketUserId() = Value();
    jxLoginInfo() = Value();
    jxServiceUrl() = Value();
    jxStudentId() = Value();
    jxStoreList() = Value();
}

namespace {
uint64_t& logouts() {
    static uint64_t count = 0;
    return count;
}

// Every login sent gets the next serial; per kind, the serial of the newest one sent.
struct LoginOrder {
    uint64_t serial = 0;
    uint64_t newest[3] = {0, 0, 0};
};
LoginOrder& loginOrder() {
    static LoginOrder order;
    return order;
}
}  // namespace

LoginTurn LoginTurn::begin(LoginKind kind) {
    auto& order = loginOrder();
    const uint64_t serial = ++order.serial;
    order.newest[int(kind)] = serial;
    return LoginTurn(kind, serial, logouts());
}

bool LoginTurn::standsFor(LoginKind part) const {
    const auto& newest = loginOrder().newest;
    if (m_logouts != logouts() || newest[int(m_kind)] != m_serial) return false;
    return newest[int(part)] <= m_serial;
}

void logoutLoginState() {
    ++logouts();
    appLoginFlag() = Value("0");
    ticketLoginInfo() = Value();
    ticketUserId() = Value();
    jxLoginInfo() = Value();
    jxStudentId() = Value();
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

void applyCommonLogin(const Value& result, const LoginTurn& turn) {
    if (!turn.stands()) return;
    appLoginFlag() = Value("1");

    // Likewise a ticket login asked for after it decides the ticket values.
    if (turn.standsFor(LoginKind::Ticket)) {
        const Value ticket = result["wszfLogin"];
        ticketLoginInfo() = Value();
        ticketUserId() = Value();
        if (ticket.isDict() && ticket["success"] == Value("1")) {
            ticketLoginInfo() = ticket;
            ticketUserId() = ticket["userId"];
        }
    }

    // A school login asked for after this one decides the school values.
    if (turn.standsFor(LoginKind::School)) {
        jxLoginInfo() = Value();
        jxStudentId() = Value();
        const Value school = result["jxLogin"];
        if (school.isDict() && school["loginSuccess"] == Value("Y")) {
            jxLoginInfo() = school;
            jxServiceUrl() = school["jxWsUrl"];
            const Value info = result["userinfo"];
            if (info) jxStudentId() = info["str3"];
        }
    }
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

}  // namespace qy
