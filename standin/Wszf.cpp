// Module "wszf" of the operator's web services (coach tickets), the ticket site's sign-in
// page and its ticket search page, and the operator's payment notify address.
//
// Times in the sample data are minutes relative to the calendar clock's "now"; the first
// request after the data is loaded fixes them, so an order made "5 minutes ago" ages as
// the clock moves on.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/CalendarClock.h"
#include "standin/Forms.h"
#include "standin/Passwords.h"
#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

using platform::CalendarClock;
using platform::Value;

// Key of the data set that every handler here except signIn works on. Reads go through tickets(),
// while changes and their time fixing share one updateData call.
constexpr const char* kSet = "wszf";

std::string local(double at, const char* pattern) { return CalendarClock::formatLocal(at, pattern); }

// Turns a count of minutes into a clock time in seconds: 90 gives now + 5400, and a negative count
// gives a time in the past.
double minutesFrom(double now, const Value& minutes) { return now + minutes.doubleValue() * 60; }

// Gives every order and departure its absolute times, once per loaded data set.
void anchor(Value& data) {
    // The "anchoredAt" mark makes every later call a no-op. Without it each request would move all
    // the times along with the clock, and an order would never age.
    if (!data.isDict() || data.has("anchoredAt")) return;
    const double now = CalendarClock::shared().now();
    data.set("anchoredAt", now);
    for (const auto& order : data["orders"].items()) {
        Value o = order;
        if (!o.isDict()) continue;
        // The sample counts minutes back, so the sign is turned: 5 minutes ago becomes now - 300.
        // These two fields are what orderSummary formats, so an order must be anchored before it
        // is shown.
        o.set("submitAt", minutesFrom(now, Value(-o["submittedMinutesAgo"].doubleValue())));
        o.set("departAt", minutesFrom(now, o["departureMinutesAhead"]));
    }
    for (const auto& departure : data["departures"].items()) {
        Value d = departure;
        if (!d.isDict()) continue;
        if (d.has("minutesAhead")) {
            // Date and time of day come from the same instant, so a departure 60 minutes ahead at
            // 23:30 gets tomorrow's date and "0030". Both are local time, without separators.
            const double at = minutesFrom(now, d["minutesAhead"]);
            d.set("DRIVE_DATE", local(at, "%Y%m%d"));
            d.set("FIELDS2", local(at, "%H%M"));
        } else {
            // A departure whose time the booking office has not fixed: today, time as given.
            d.set("DRIVE_DATE", local(now, "%Y%m%d"));
            d.set("FIELDS2", d["time"].stringValue());
        }
    }
}

// The data set with its times fixed (a copy).
Value tickets(StandinServer& server) {
    Value out;
    // Fixing the times and taking the deep copy happen in one update, so the caller reads a
    // snapshot in which every time is set. Changing that snapshot does not change the stored set;
    // handlers that write call updateData themselves.
    server.updateData(kSet, [&](Value& data) {
        anchor(data);
        out = data.deepCopy();
    });
    return out;
}

// Returns the first account with this login, or an empty Value, which login() tests for before it
// looks at the password.
Value findAccount(const Value& data, const std::string& login) {
    for (const auto& a : data["accounts"].items())
        if (a["login"].stringValue() == login) return a;
    return {};
}

// The short form of an order, as the list shows it. It expects "departAt" and "submitAt" in
// seconds, as anchor() or preTicket() stored them, and splits the departure into a date and a time
// such as "14:05".
Value orderSummary(const Value& o) {
    const double departAt = o["departAt"].doubleValue();
    auto r = Value::dictionary();
    r.set("orderId", o["orderId"].stringValue());
    r.set("startDate", local(departAt, "%Y%m%d"));
    r.set("startTime", local(departAt, "%H:%M"));
    r.set("destination", o["destination"].stringValue());
    r.set("price", o["price"].stringValue());
    r.set("qpCnt", o["qpCnt"].stringValue());
    r.set("submitTime", local(o["submitAt"].doubleValue(), "%Y-%m-%d %H:%M:%S"));
    r.set("status", o["status"].stringValue());
    return r;
}

// Starts from the summary and adds the fields only the detail view carries. "startTime" is set a
// second time on purpose: here it holds date and time together instead of the time alone.
Value orderDetail(const Value& o) {
    Value r = orderSummary(o);
    r.set("startTime", local(o["departAt"].doubleValue(), "%Y-%m-%d %H:%M"));
    for (const char* key : {"ticketId", "doorNo", "seatNum", "money", "getonStation", "busType"})
        r.set(key, o[key].stringValue());
    return r;
}

Value login(StandinServer& server, const Request& r) {
    const Value data = tickets(server);
    const Value account = findAccount(data, r.field("userId"));
    auto result = Value::dictionary();
    // An unknown login, an empty password and a wrong one all get the same answer. The order of
    // the tests matters: the hash is read only once an account was found.
    if (!account || r.field("password").empty() ||
        !verifyPassword(r.field("password"), account["passwordHash"].stringValue())) {
        result.set("success", "0");
        result.set("message", "用户名或密码错误");
        return result;
    }
    result.set("success", "1");
    // The id handed back is the account's own "userId", which may differ from the login typed in;
    // orderList compares orders with that kind of id.
    result.set("userId", account["userId"].stringValue());
    result.set("userName", account["userName"].stringValue());
    return result;
}

Value orderList(StandinServer& server, const Request& r) {
    const Value data = tickets(server);
    const std::string user = r.field("userId");
    auto list = Value::array();
    // Without a user the list stays empty, rather than matching orders that have no "userId".
    if (!user.empty())
        for (const auto& o : data["orders"].items())
            if (o["userId"].stringValue() == user) list.append(orderSummary(o));
    auto result = Value::dictionary();
    result.set("array", list);
    return result;
}

// Registered as a reply action, unlike most of the module, because an unknown order has to answer
// with a failure reply and not with a result value.
Reply orderDetailReply(StandinServer& server, const Request& r) {
    const Value data = tickets(server);
    for (const auto& o : data["orders"].items())
        if (o["orderId"].stringValue() == r.field("orderId")) return Reply::envelope(orderDetail(o));
    return Reply::failure("订单不存在", "404");
}

// Sets the paid status and gives the order a ticket number if it has none: "D150103" becomes
// "TK150103". A number already there is kept, so marking twice changes nothing. The min() keeps
// substr in range for an empty id.
void markPaid(Value& o) {
    const std::string id = o["orderId"].stringValue();
    o.set("status", "已支付");
    if (o["ticketId"].stringValue().empty()) o.set("ticketId", "TK" + id.substr(std::min<size_t>(id.size(), 1)));
}

// Cents of an amount text ("52.00", "52"), or -1 for anything else.
long long cents(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty text would otherwise parse as 0, and trailing characters would be ignored. The
    // negated comparison also turns away NaN, and the upper bound keeps the product well within
    // long long.
    if (text.empty() || *end != '\0' || !(v >= 0) || v > 1e9) return -1;
    // Rounded rather than cut, because 19.99 * 100 comes out just below 1999 in binary floating
    // point.
    return std::llround(v * 100);
}

// The payment service's notice of a paid order, at the operator's notify address. The operator
// takes nothing from it on trust: the order must exist and wait for payment (or be paid
// already: the service repeats a notice until it hears "success"), and the notice must say
// the trade succeeded, for the order's own amount.
Reply paymentNotice(StandinServer& server, const Request& r) {
    const std::string id = r.field("out_trade_no");
    const std::string status = r.field("trade_status");
    bool accepted = false;
    if (r.method == "POST" && r.field("notify_type") == "trade_status_sync" &&
        (status == "TRADE_SUCCESS" || status == "TRADE_FINISHED") && !id.empty()) {
        // The order is looked up, checked and marked within one update, so the status that was
        // tested is the one that gets changed.
        server.updateData(kSet, [&](Value& data) {
            anchor(data);
            for (const auto& order : data["orders"].items()) {
                Value o = order;
                if (o["orderId"].stringValue() != id) continue;
                const long long due = cents(o["money"].stringValue());
                // The test for a negative amount comes first: two unreadable amounts would both be
                // -1 and count as equal. Comparing cents lets "52" match "52.00".
                if (due < 0 || cents(r.field("total_fee")) != due) return;
                const std::string now = o["status"].stringValue();
                if (now == "等待支付") markPaid(o);
                // A repeated notice for a paid order is accepted again without another change; an
                // order in any other status is refused.
                accepted = now == "等待支付" || now == "已支付";
                return;
            }
        });
    }
    server.log(std::string("payment notice: order ") + (id.empty() ? "(none)" : id) + (accepted ? " paid" : " refused"));
    return Reply::text(accepted ? "success" : "fail");
}

// Marks the order paid. "payConfirm" other than "1" makes the service answer "0" (a
// confirmation that failed on the operator's side).
Value paySuccess(StandinServer& server, const Request& r) {
    const std::string id = r.field("orderId");
    std::string success = "0";
    server.updateData(kSet, [&](Value& data) {
        anchor(data);
        // Leaves before any order is touched, so a failed confirmation also leaves the status as
        // it was. An unknown order id ends in "0" too.
        if (data["payConfirm"].stringValue() != "1") return;
        for (const auto& order : data["orders"].items()) {
            Value o = order;
            if (o["orderId"].stringValue() != id) continue;
            markPaid(o);
            success = "1";
        }
    });
    auto inner = Value::dictionary();
    // The outcome sits in a single dictionary under "array", the key that holds a list in the
    // other answers.
    inner.set("success", success);
    auto result = Value::dictionary();
    result.set("array", inner);
    return result;
}

// Lists departures by destination and date; an empty filter lets everything through. The date is
// compared as text, so it must have the eight-digit form anchor() writes.
Value leftTic(StandinServer& server, const Request& r) {
    const Value data = tickets(server);
    const std::string dest = r.field("dstName");
    const std::string date = r.field("driveDate");
    auto list = Value::array();
    for (const auto& d : data["departures"].items()) {
        if (!dest.empty() && d["DST_NAME"].stringValue() != dest) continue;
        if (!date.empty() && d["DRIVE_DATE"].stringValue() != date) continue;
        auto record = Value::dictionary();
        for (const char* key : {"DST_NAME", "DRIVE_DATE", "FIELDS1", "FIELDS2", "FIELDS4", "FIELDS7", "FIELDS8", "FIELDS9",
                                "FIELDS10", "FIELDS11", "FIELDS13"})
            record.set(key, d[key].stringValue());
        list.append(record);
    }
    auto result = Value::dictionary();
    result.set("array", list);
    return result;
}

// A refusal is a normal result with an empty "FIELDS1" and a reason; a booking that worked carries
// its order id in that field.
Value refusedBooking(const std::string& why) {
    auto result = Value::dictionary();
    result.set("FIELDS1", "");
    result.set("message", why);
    return result;
}

// A booking: a new order waiting for payment, for the ticket user named in "userName".
Value preTicket(StandinServer& server, const Request& r) {
    const std::string user = r.field("userName");
    const std::string seatsText = r.field("seatsNum");
    char* end = nullptr;
    const long seats = std::strtol(seatsText.c_str(), &end, 10);
    if (user.empty()) return refusedBooking("请先登录");
    // The end pointer refuses texts such as "2a". A number too large for long comes back as the
    // largest long, or the smallest, and fails the range test.
    if (seatsText.empty() || *end != '\0' || seats < 1 || seats > 5) return refusedBooking("每次可订 1 至 5 张");
    if (r.field("sendPhone").empty()) return refusedBooking("请输入手机号");

    std::string orderId;
    // Stands unless a departure matches: the order id is then still empty after the update.
    std::string refusal = "车次不存在";
    server.updateData(kSet, [&](Value& data) {
        anchor(data);
        for (const auto& d : data["departures"].items()) {
            if (d["FIELDS1"].stringValue() != r.field("busCode") || d["DRIVE_DATE"].stringValue() != r.field("driveDate"))
                continue;
            const double price = std::strtod(d["FIELDS7"].stringValue().c_str(), nullptr);
            const double now = CalendarClock::shared().now();
            // Numbered from the count of orders, so three stored orders give "D150103". The count
            // must be read before the new order is appended.
            const long number = 150100 + long(data["orders"].count());
            orderId = "D" + std::to_string(number);
            char money[32];
            std::snprintf(money, sizeof money, "%.2f", price * double(seats));
            auto o = Value::dictionary();
            o.set("orderId", orderId);
            o.set("userId", user);
            o.set("submitAt", now);
            // Reckoned from the anchoring time, not from now, to agree with the departure's listed
            // time: 90 minutes ahead, booked 10 minutes after anchoring, leaves in 80. A departure
            // without a fixed time takes the moment of booking.
            o.set("departAt", d.has("minutesAhead") ? minutesFrom(data["anchoredAt"].doubleValue(), d["minutesAhead"]) : now);
            o.set("status", "等待支付");
            o.set("destination", d["DST_NAME"].stringValue());
            o.set("getonStation", d["FIELDS4"].stringValue());
            o.set("busType", d["FIELDS13"].stringValue());
            o.set("ticketId", "");
            o.set("doorNo", "1");
            o.set("seatNum", "");
            o.set("price", d["FIELDS7"].stringValue());
            o.set("qpCnt", std::to_string(seats));
            o.set("money", std::string(money));
            o.set("sendPhone", r.field("sendPhone"));
            Value orders = data["orders"];
            // When the data has no order list yet, a new one is put in place before the append.
            if (!orders.isArray()) {
                orders = Value::array();
                data.set("orders", orders);
            }
            orders.append(o);
            return;
        }
    });
    if (orderId.empty()) return refusedBooking(refusal);
    auto result = Value::dictionary();
    result.set("FIELDS1", orderId);
    return result;
}

Value destNames(StandinServer& server) {
    auto result = Value::dictionary();
    result.set("array", tickets(server)["destinations"]);
    return result;
}

// The ticket site's sign-in, with the app account: greets the user whose password checks.
Reply signIn(StandinServer& server, const Request& r) {
    const std::string user = r.field("userId");
    const std::string password = r.field("password");
    std::string line = "请先登录";
    if (!user.empty()) {
        line = "用户名或密码错误";
        // Checks the "users" set, not the ticket accounts that login() uses. The refusal text is
        // set beforehand and replaced only when the password verifies.
        const Value users = server.data("users");
        for (const auto& u : users.items()) {
            if (u["userName"].stringValue() != user) continue;
            if (!password.empty() && verifyPassword(password, u["passwordHash"].stringValue())) {
                std::string name = u["displayName"].stringValue();
                line = "欢迎，" + (name.empty() ? user : name);
            }
        }
    }
    // The user name comes from the request, so it is escaped before it goes into the page, as is
    // the greeting built from it.
    std::string body = "<h3>晴屿e站</h3>\n<p>" + htmlEscape(line) + "</p>\n";
    if (!user.empty()) body += "<p>账号：" + htmlEscape(user) + "</p>\n";
    body += "<p>汽车票预订 · 班次查询</p>\n";
    return Reply::html(htmlDocument("晴屿e站", body));
}

Reply searchPage(StandinServer& server) {
    std::string body = "<h3>我要订票</h3>\n<p>出发站：晴屿汽车站</p>\n<ul>\n";
    // Kept in a named value, so that it lives as long as the loop over its items.
    const Value destinations = tickets(server)["destinations"];
    for (const auto& d : destinations.items()) body += "<li>" + htmlEscape(d["destName"].stringValue()) + "</li>\n";
    body += "</ul>";
    return Reply::html(htmlDocument("我要订票", body));
}

}  // namespace

void installWszf(StandinServer& server) {
    StandinServer* s = &server;  // the server owns its handlers, so it outlives them
    server.addAction("wszf", "login", [s](const Request& r) { return login(*s, r); });
    server.addAction("wszf", "getOrderList", [s](const Request& r) { return orderList(*s, r); });
    // Requests are matched by this exact text, so the spelling is part of the interface.
    server.addReplyAction("wszf", "getOrderDeatail", [s](const Request& r) { return orderDetailReply(*s, r); });
    server.addAction("wszf", "paySuccess", [s](const Request& r) { return paySuccess(*s, r); });
    server.addAction("wszf", "leftTic", [s](const Request& r) { return leftTic(*s, r); });
    server.addAction("wszf", "preTicket", [s](const Request& r) { return preTicket(*s, r); });
    server.addAction("wszf", "getDestNames", [s](const Request&) { return destNames(*s); });
    server.addPageHandler("/ticket/clientLogin", [s](const Request& r) { return signIn(*s, r); });
    server.addPageHandler("/main", [s](const Request&) { return searchPage(*s); });
    server.addPageHandler("/notify_url.aspx", [s](const Request& r) { return paymentNotice(*s, r); });
}

}  // namespace qy::standin
