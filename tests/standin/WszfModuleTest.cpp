#include <gtest/gtest.h>

#include "platform/core/CalendarClock.h"
#include "tests/standin/StandinFixture.h"

using platform::CalendarClock;
using platform::Value;

namespace qy::standin::test {

namespace {

class WszfTest : public StandinTest {
protected:
    // The clock is set before the server starts, so nothing the server works out from "now" ever
    // sees the real time. The expected times below all rest on 08:00.
    void SetUp() override {
        CalendarClock::shared().setNow(*CalendarClock::fromLocal(2026, 12, 17, 8, 0));
        StandinTest::SetUp();
    }
    // The server stops first, so no request is answered after the clock has gone back to real
    // time.
    void TearDown() override {
        StandinTest::TearDown();
        CalendarClock::shared().useRealTime();
    }
    // root() already ends in a slash and another is added, so the path sent is
    // "/KovaltWebService//wszf/login" for login. A request that got no answer gives an empty value
    // here instead of stopping the test.
    Value result(const std::string& action, const Fields& form) { return json(post(root() + "/wszf/" + action, form))["result"]; }
};

TEST_F(WszfTest, LoginListsAndDetailsFollowTheTicketAccounts) {
    // Login takes the account's name but answers with its number, T10001, and the order lists are
    // asked for by that number. A refusal is an ordinary answer with success "0" and a message to
    // show.
    EXPECT_EQ(result("login", {{"userId", "linxiao"}, {"password", "Qy#demo1"}})["userId"], Value("T10001"));
    const Value refused = result("login", {{"userId", "linxiao"}, {"password", "x"}});
    EXPECT_EQ(refused["success"], Value("0"));
    EXPECT_FALSE(refused["message"].stringValue().empty());

    EXPECT_EQ(result("getOrderList", {{"userId", "T10001"}})["array"].count(), 3u);
    EXPECT_EQ(result("getOrderList", {{"userId", "T10002"}})["array"].count(), 1u);
    EXPECT_EQ(result("getOrderList", {})["array"].count(), 0u);

    const Value detail = result("getOrderDeatail", {{"orderId", "D150002"}});
    EXPECT_EQ(detail["submitTime"], Value("2026-12-17 07:35:00"));  // 25 minutes before "now"
    EXPECT_EQ(detail["status"], Value("等待支付"));
    EXPECT_EQ(json(post(root() + "/wszf/getOrderDeatail", {{"orderId", "nope"}}))["result"], Value());
}

TEST_F(WszfTest, PaymentConfirmationMarksTheOrderPaidOrAnswersZero) {
    // payConfirm in the data decides the answer: with "0" the confirmation is turned down, with
    // "1" the same call succeeds and the order then reads as paid.
    server.updateData("wszf", [](Value& d) { d.set("payConfirm", "0"); });
    EXPECT_EQ(result("paySuccess", {{"orderId", "D150001"}})["array"]["success"], Value("0"));
    server.updateData("wszf", [](Value& d) { d.set("payConfirm", "1"); });
    EXPECT_EQ(result("paySuccess", {{"orderId", "D150001"}})["array"]["success"], Value("1"));
    EXPECT_EQ(result("getOrderDeatail", {{"orderId", "D150001"}})["status"], Value("已支付"));
}

// The payment service's notice at the operator's notify address marks the order paid; the
// operator takes nothing in it on trust but the order it names.
TEST_F(WszfTest, APaymentNoticeMarksOnlyAnOrderThatWaitsForThatAmount) {
    // The one notice that is right in every field for D150002; each case below changes at most one
    // of them.
    const Fields paid = {{"notify_type", "trade_status_sync"}, {"out_trade_no", "D150002"},
                         {"trade_status", "TRADE_SUCCESS"},    {"total_fee", "71.00"}};
    // Copies the notice in its order with one value replaced. A key that is not in the notice
    // changes nothing.
    auto with = [&](const std::string& key, const std::string& value) {
        Fields f;
        for (const auto& [k, v] : paid) f.emplace_back(k, k == key ? value : v);
        return f;
    };
    // The cases run in order against the same server, and the order matters: the five that must
    // fail come first, while D150002 still waits for payment. After "paid" the status stays 已支付,
    // so a failing case placed later could not expect 等待支付. The order looked up is D150002 even
    // when the notice names D999999, which shows that a notice for one order does not touch
    // another.
    struct Case {
        const char* name;
        Fields form;
        const char* order;
        const char* answer;
        const char* statusAfter;
    } cases[] = {
        {"no such order", with("out_trade_no", "D999999"), "D150002", "fail", "等待支付"},
        {"another amount", with("total_fee", "0.01"), "D150002", "fail", "等待支付"},
        {"an amount that is no number", with("total_fee", "71.00abc"), "D150002", "fail", "等待支付"},
        {"the trade did not succeed", with("trade_status", "WAIT_BUYER_PAY"), "D150002", "fail", "等待支付"},
        {"not a trade notice", with("notify_type", "other"), "D150002", "fail", "等待支付"},
        {"paid", paid, "D150002", "success", "已支付"},
        {"the same notice again", paid, "D150002", "success", "已支付"},
        {"the amount written otherwise", with("total_fee", "71"), "D150002", "success", "已支付"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = post("/notify_url.aspx", c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, c.answer);
        EXPECT_EQ(result("getOrderDeatail", {{"orderId", c.order}})["status"], Value(c.statusAfter));
    }
    // an order the booking office has closed otherwise is not reopened as paid
    server.updateData("wszf", [](Value& d) {
        // The test counts on this set reaching the stored order: the status read back after the
        // notice must be 已取消.
        for (const auto& o : d["orders"].items()) {
            Value order = o;
            if (order["orderId"].stringValue() == "D150001") order.set("status", "已取消");
        }
    });
    auto res = post("/notify_url.aspx", {{"notify_type", "trade_status_sync"}, {"out_trade_no", "D150001"},
                                         {"trade_status", "TRADE_SUCCESS"}, {"total_fee", "52.00"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "fail");
    EXPECT_EQ(result("getOrderDeatail", {{"orderId", "D150001"}})["status"], Value("已取消"));
    // and a notice is a post
    auto get = client->Get("/notify_url.aspx?notify_type=trade_status_sync&out_trade_no=D150003&trade_status=TRADE_SUCCESS&total_fee=28.00");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body, "fail");
    EXPECT_EQ(result("getOrderDeatail", {{"orderId", "D150003"}})["status"], Value("等待支付"));
}

TEST_F(WszfTest, DeparturesAreRelativeToNowAndABookingMakesAnOrder) {
    // Seen from 08:00, the day has departures at 08:30 and 10:00 and one without a fixed time,
    // which comes last. The next day has none.
    const Value list = result("leftTic", {{"dstName", "福州"}, {"driveDate", "20261217"}})["array"];
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list[0]["FIELDS2"], Value("0830"));
    EXPECT_EQ(list[1]["FIELDS2"], Value("1000"));
    EXPECT_EQ(list[2]["FIELDS2"], Value("待定"));
    EXPECT_EQ(result("leftTic", {{"dstName", "福州"}, {"driveDate", "20261218"}})["array"].count(), 0u);
    EXPECT_EQ(result("getDestNames", {})["array"].count(), 3u);

    const Fields booking = {{"busCode", "QF1000"}, {"driveDate", "20261217"}, {"seatsNum", "2"},
                            {"sendPhone", "139"},  {"userName", "T10002"}};
    // Two seats cost 104.00, so one is 52.00. The new order carries the fixed time as its
    // submitTime and joins the list of T10002, which held one order before.
    const Value made = result("preTicket", booking);
    const std::string id = made["FIELDS1"].stringValue();
    ASSERT_FALSE(id.empty());
    const Value order = result("getOrderDeatail", {{"orderId", id}});
    EXPECT_EQ(order["money"], Value("104.00"));
    EXPECT_EQ(order["submitTime"], Value("2026-12-17 08:00:00"));
    EXPECT_EQ(result("getOrderList", {{"userId", "T10002"}})["array"].count(), 2u);

    // Spoils one field of the good booking at a time: no seats, seats that are no number, no user,
    // an unknown bus. A refused booking still answers, with an empty order id in FIELDS1.
    for (const auto& [name, value] : Fields{{"seatsNum", "0"}, {"seatsNum", "x"}, {"userName", ""}, {"busCode", "NONE"}}) {
        SCOPED_TRACE(name + "=" + value);
        Fields bad = booking;
        for (auto& f : bad)
            if (f.first == name) f.second = value;
        EXPECT_EQ(result("preTicket", bad)["FIELDS1"], Value(""));
    }
}

TEST_F(WszfTest, TheTicketSiteChecksThePasswordAndTheTaxiAppOffersItsBridge) {
    // The %23 stands for "#". Written plainly it would begin the address's fragment and the
    // password would be cut off there; that shortened password is what the second request sends,
    // and it is refused.
    auto signedIn = client->Get("/ticket/clientLogin?type=1&userId=linxiao&password=Qy%23demo1");
    ASSERT_TRUE(signedIn);
    EXPECT_NE(signedIn->body.find("欢迎，林晓"), std::string::npos);
    auto refused = client->Get("/ticket/clientLogin?type=1&userId=linxiao&password=Qy");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body.find("欢迎"), std::string::npos);

    // The name decodes to 林, a space and "&", and the page must show the last as "&amp;".
    auto taxi = client->Get("/taxi/entry.go?method=toMainPage&apikey=k&name=%E6%9E%97%20%26&phone=1");
    ASSERT_TRUE(taxi);
    EXPECT_NE(taxi->body.find("乘客：林 &amp;"), std::string::npos);
    // Each link is looked for with its closing quote. Without it, the bare _make_phone_call would
    // already be found inside the one that carries a number.
    for (const char* link : {"_get_gps_data\"", "_make_phone_call#0592-5551234\"", "_make_phone_call\""})
        EXPECT_NE(taxi->body.find(link), std::string::npos) << link;
    EXPECT_NE(taxi->body.find("AppMsg"), std::string::npos);
}

}  // namespace

}  // namespace qy::standin::test
