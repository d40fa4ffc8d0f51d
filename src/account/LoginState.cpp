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
}  // namespace

uint64_t logoutCount() { return logouts(); }

void logoutLoginState() {
    ++logouts();
    appLoginFlag() = Value("0");
    ticketLoginInfo() = Value();
    ticketUserId() = Value();
    jxLoginInfo() = Value();
    jxStudentId() = Value();
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

void applyCommonLogin(const Value& result) {
    appLoginFlag() = Value("1");

    ticketLoginInfo() = Value();
    ticketUserId() = Value();
    const Value ticket = result["wszfLogin"];
    if (ticket.isDict() && ticket["success"] == Value("1")) {
        ticketLoginInfo() = ticket;
        ticketUserId() = ticket["userId"];
    }

    jxLoginInfo() = Value();
    jxStudentId() = Value();
    const Value school = result["jxLogin"];
    if (school.isDict() && school["loginSuccess"] == Value("Y")) {
        jxLoginInfo() = school;
        jxServiceUrl() = school["jxWsUrl"];
        const Value info = result["userinfo"];
        if (info) jxStudentId() = info["str3"];
    }
    platform::NotificationCenter::defaultCenter().post(kAppLoginChanged);
}

}  // namespace qy
