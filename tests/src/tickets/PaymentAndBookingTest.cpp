/*
 * Exercises paying for ticket orders and booking them, against a test ticket server and the shared
 * payment client. A tap on 立即支付 hands the order's text to the client, whose result comes back
 * after a set delay by URL or by callback; a paid result makes the app send wszf/paySuccess, and
 * the outcome is told in an alert and shown on the order's page if one is open. Results depend on
 * simulated time, so a test has to advance the driver past the delay before it waits for requests
 * or alerts. The booking tests go from the departures list through the form to the new order's
 * payment page.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "pay/OrderPayments.h"
#include "platform/core/FileIO.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "standin/StandinServer.h"
#include "tests/src/pay/PayTestKeys.h"
#include "tests/src/tickets/TicketsFixture.h"
#include "tickets/BookOrderViewController.h"
#include "tickets/ComTicktViewController.h"
#include "tickets/DestQueryViewController.h"
#include "tickets/TicketText.h"

using namespace platform;
using namespace qy;

namespace {

// Told when the order tapped is itself the one being paid; a tap on a different order gets a text
// that names the order in the way.
constexpr const char* kThisOrderOut = "该订单正在支付，请等待支付结果！";

class PaymentTest : public qy::testing::TicketsTest {
protected:
    void SetUp() override {
        TicketsTest::SetUp();
        // The settings get the private half and the client the public half of the same key pair,
        // so the two lines have to change together.
        Settings::shared().set("paymentPrivateKey", paytest::merchantKeys().privatePem);
        client.reset();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setRoad(PaymentClient::Road::OpenURL);
        // Tests that keep this delay advance the driver by 1.5 seconds, enough for the result to
        // arrive.
        client.setDelay(1.0);
    }
    void TearDown() override {
        // The client is shared by the whole process, so records, status or delay left here would
        // reach the next test.
        client.reset();
        TicketsTest::TearDown();
    }
    std::shared_ptr<BookOrderViewController> openOrder(const std::string& id) {
        auto page = push(std::make_shared<BookOrderViewController>(id));
        // A toast ends the wait too, so an order that fails to load does not hold the test up
        // until the timeout. The page is returned either way, and the caller checks what it shows.
        waitFor([&] { return !page->ticketDetailInfo().isNull() || !toast().empty(); });
        return page;
    }
    // Taps 立即支付 on a page of the order the test does not keep, then leaves the page: it is
    // freed while the payment client works.
    void payAndFreeThePage(const std::string& id) {
        auto page = openOrder(id);
        // A failed ASSERT returns from this helper alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(driver().tap("立即支付")) << screen();
        // The page is moved in because a pointer kept here would hold it alive, and the tests need
        // it gone before the result arrives.
        ASSERT_TRUE(popAndFree(std::move(page), 0.5));
    }
    // Reads the server's own record, so it shows whether a confirmation took effect there,
    // whatever the app displays. An unknown order gives an empty string.
    std::string orderStatus(const std::string& id) {
        const Value orders = standin().data("wszf")["orders"];  // items() refers into it
        for (const auto& o : orders.items())
            if (o["orderId"].stringValue() == id) return o["status"].stringValue();
        return {};
    }
    // Gives an empty string when no alert comes, so a comparison with the expected text fails
    // without a separate check. The message is read before the tap takes the alert away.
    std::string alertAndDismiss() {
        if (!waitForAlert()) return {};
        std::string m = driver().alertMessage();
        driver().tapAlertButton("确定");
        return m;
    }
    // Fetched through the delegate at every call, so no test holds a reference across
    // restartApp().
    static OrderPayments& orders() { return sharedAppDelegate()->paymentOrders(); }
    // As after kill -9: a new run of the app over the same home.
    void restartApp() {
        // The same home is passed on, so what the app saved to disk is there for the new run while
        // its state in memory starts afresh.
        qy::testing::resetAppState(home());
        launch();
    }
    PaymentClient& client = PaymentClient::shared();
};

TEST_F(PaymentTest, AnOrderWithinItsTwentyMinutesIsPaidAndConfirmed) {
    auto page = openOrder("D150001");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "在线支付");
    EXPECT_EQ(page->label(1)->text(), "D150001");
    EXPECT_EQ(page->label(4)->text(), "等待支付");
    EXPECT_EQ(page->label(10)->text(), "52.00");
    EXPECT_TRUE(page->button()->isEnabled());
    // 重新获取 sends a confirmation again, so it stays disabled until a confirmation has failed.
    EXPECT_FALSE(page->button2()->isEnabled());

    // Timers follow the driver and the order's age follows the calendar clock, so both are moved.
    // The order was 5 minutes old at the start: 5 + 14 = 19.
    driver().advance(14 * 60);  // 19 of the 20 minutes gone
    CalendarClock::shared().advance(14 * 60);
    ASSERT_TRUE(driver().tap("立即支付"));
    // The order is handed over during the tap itself; its result is still a second away.
    ASSERT_EQ(client.records().size(), 1u);
    const std::string& order = client.records()[0].orderText;
    EXPECT_NE(order.find("out_trade_no=\"D150001\""), std::string::npos);
    EXPECT_NE(order.find("subject=\"至福州汽车票\""), std::string::npos);
    EXPECT_NE(order.find("total_fee=\"52.00\""), std::string::npos);
    driver().advance(1.5);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    EXPECT_EQ(page->label(4)->text(), "支付成功");
    EXPECT_FALSE(page->button()->isEnabled());
    EXPECT_NE(alertAndDismiss().find("支付成功，订票完成。"), std::string::npos);
    EXPECT_TRUE(page->hasPayed());
    EXPECT_EQ(orderStatus("D150001"), "已支付");
    EXPECT_TRUE(orders().isPaid("D150001"));
    // isPaid() tells that the money was paid, while the stage also tells that the ticket service
    // accepted the confirmation.
    EXPECT_EQ(orders().stage("D150001"), OrderPayments::Stage::Confirmed);
}

TEST_F(PaymentTest, LateOrdersOddAmountsAndCancelledPaymentsAreRefused) {
    auto late = openOrder("D150002");  // made 25 minutes ago
    ASSERT_TRUE(late);
    ASSERT_TRUE(driver().tap("立即支付"));
    EXPECT_EQ(alertAndDismiss(), "支付时间超过20分钟，订单已取消，请重新下单！");
    // The refusal comes before the client is involved, so nothing was handed over that could still
    // be paid.
    EXPECT_TRUE(client.records().empty());
    nav()->popViewController(false);

    auto page = openOrder("D150001");
    client.setStatus(PaymentClient::kCancelled);
    ASSERT_TRUE(driver().tap("立即支付"));
    driver().advance(1.5);
    EXPECT_EQ(alertAndDismiss(), "支付失败，请重新支付！");
    EXPECT_TRUE(page->button()->isEnabled());
    EXPECT_FALSE(orders().isPaid("D150001"));

    // An amount needs digits, with digits on both sides of a point if there is one, and is given
    // with two decimals. 0.005 rounds up to 0.01 and passes, while 0 and 0.00 are refused, as are
    // signs, exponents and spaces.
    struct Case {
        const char* money;
        const char* amount;  // nullptr: refused
    } cases[] = {{"12.5", "12.50"}, {"52", "52.00"}, {"0.005", "0.01"}, {"abc", nullptr}, {"0", nullptr},
                 {"0.00", nullptr}, {"-3", nullptr},  {"1e3", nullptr},  {"", nullptr},   {" 5", nullptr},
                 {"5.", nullptr},   {".5", nullptr},  {"1.2.3", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        const auto amount = BookOrderViewController::amountText(c.money);
        if (c.amount) {
            ASSERT_TRUE(amount);
            EXPECT_EQ(*amount, c.amount);
        } else {
            EXPECT_FALSE(amount);
        }
    }
}

TEST_F(PaymentTest, WhileAPaymentIsOutAFurtherTapIsToldAndHandsNothingOver) {
    auto page = openOrder("D150001");
    ASSERT_TRUE(page);

    // Cancelled in the client: the result frees the order for another try.
    client.setStatus(PaymentClient::kCancelled);
    ASSERT_TRUE(driver().tap("立即支付"));
    // No time is advanced between the two taps, so the first payment is still out when the second
    // tap comes.
    ASSERT_TRUE(driver().tap("立即支付"));
    EXPECT_EQ(alertAndDismiss(), kThisOrderOut);
    EXPECT_EQ(client.records().size(), 1u);
    EXPECT_EQ(orders().paymentOut(), "D150001");
    driver().advance(1.5);
    EXPECT_EQ(alertAndDismiss(), "支付失败，请重新支付！");
    driver().advance(1.0);
    // An empty string means that no payment is out; until then every further handover is refused.
    EXPECT_EQ(orders().paymentOut(), "");

    // Paid: two taps hand the order over once, and it is confirmed once.
    client.setStatus(PaymentClient::kPaid);
    ASSERT_TRUE(driver().tap("立即支付")) << screen();
    ASSERT_TRUE(driver().tap("立即支付"));
    EXPECT_EQ(alertAndDismiss(), kThisOrderOut);
    // One record is the cancelled payment and one is this payment, so the second tap added none.
    EXPECT_EQ(client.records().size(), 2u);
    driver().advance(1.5);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    EXPECT_NE(alertAndDismiss().find("订票完成"), std::string::npos);
    ASSERT_TRUE(waitForQuiet());
    // Gives a late duplicate the time to show itself before the requests and alerts are counted.
    driver().advance(3.0);
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
    EXPECT_FALSE(driver().hasAlert()) << "no second result, so no stray alert";
}

TEST_F(PaymentTest, AnOrderWhosePaymentIsOutIsNotHandedOverAgainFromANewPageOfIt) {
    client.setDelay(30.0);  // the person pays slowly in the payment client
    ASSERT_NO_FATAL_FAILURE(payAndFreeThePage("D150001"));
    auto again = openOrder("D150001");
    // The new page knows nothing of the first tap; the refusal comes from the app-wide
    // OrderPayments, which outlives the freed page.
    ASSERT_TRUE(driver().tap("立即支付"));
    EXPECT_EQ(alertAndDismiss(), kThisOrderOut);
    EXPECT_EQ(client.records().size(), 1u);

    driver().advance(30.0);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    ASSERT_TRUE(waitForQuiet());
    // told once, on the page of the order in front
    EXPECT_EQ(alertAndDismiss().rfind("支付成功，订票完成。", 0), 0u);
    driver().advance(3.0);
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
    EXPECT_EQ(client.records().size(), 1u);
}

TEST_F(PaymentTest, ACancelledPaymentLeavesAnotherOrdersPageUntouched) {
    client.setDelay(30.0);
    client.setStatus(PaymentClient::kCancelled);
    ASSERT_NO_FATAL_FAILURE(payAndFreeThePage("D150001"));
    auto second = openOrder("D150003");
    ASSERT_TRUE(driver().tap("立即支付"));
    // a result that is not "paid" could not say which of two payments it is for
    EXPECT_EQ(alertAndDismiss(), "订单D150001正在支付，请等待其支付结果后再支付！");
    EXPECT_EQ(client.records().size(), 1u);
    // an address that is not a payment return acts on no order either
    Application::shared().deliverOpenURL("TarnKovaltSchemes://home");

    driver().advance(30.0);  // D150001 cancelled in the payment client
    driver().runUntilIdle();
    // told in the order's own name: the page in front is another order's
    EXPECT_EQ(alertAndDismiss(), "订单D150001支付失败，请重新支付！");
    EXPECT_EQ(second->label(4)->text(), "等待支付");
    EXPECT_TRUE(second->button()->isEnabled());

    // Nothing out now: the second order is handed over, paid and confirmed.
    client.setStatus(PaymentClient::kPaid);
    client.setDelay(1.0);
    ASSERT_TRUE(driver().tap("立即支付"));
    // The first record is D150001's cancelled payment, so the second order is at index 1.
    ASSERT_EQ(client.records().size(), 2u);
    EXPECT_NE(client.records()[1].orderText.find("out_trade_no=\"D150003\""), std::string::npos);
    driver().advance(1.5);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    // The confirmation has to carry the order that was just paid, not the one cancelled before it.
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess")[0].field("orderId"), "D150003");
    EXPECT_EQ(alertAndDismiss().rfind("支付成功，订票完成。", 0), 0u);
    EXPECT_EQ(orderStatus("D150001"), "等待支付");
}

TEST_F(PaymentTest, AConfirmationAnsweredAfterItsPageWasLeftIsAppliedToldAndCanBeSentAgain) {
    // With payConfirm at 0 the server refuses confirmations, which leaves an order that is paid
    // but not confirmed.
    standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "0"); });
    // Holding the reply opens a gap between request and answer in which the page can be left. The
    // hold has to be in place before the payment result triggers the request.
    standin().holdReplies("wszf/paySuccess");
    auto page = openOrder("D150001");
    ASSERT_TRUE(driver().tap("立即支付"));
    driver().advance(1.5);
    ASSERT_TRUE(waitForHeld("wszf/paySuccess"));
    ASSERT_TRUE(popAndFree(std::move(page), 0.5));
    standin().releaseReplies("wszf/paySuccess");
    ASSERT_TRUE(waitForQuiet());
    // With no page of the order in front, the text names the order and tells where to find it, in
    // place of the advice to stay on the page.
    EXPECT_EQ(alertAndDismiss(), "订单D150001支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！");

    // Opened again: paid, and the failed confirmation can be sent again.
    auto again = openOrder("D150001");
    EXPECT_EQ(again->label(4)->text(), "支付成功");
    EXPECT_FALSE(again->button()->isEnabled());
    ASSERT_TRUE(again->button2()->isEnabled());
    // Set before the tap, because the resend is answered by whatever the server holds when it
    // arrives.
    standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "1"); });
    ASSERT_TRUE(driver().tap("重新获取"));
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 2));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(alertAndDismiss().rfind("支付成功，订票完成。", 0), 0u);
    EXPECT_FALSE(again->button2()->isEnabled());
    EXPECT_EQ(orderStatus("D150001"), "已支付");
}

TEST_F(PaymentTest, APaidResultActsOnTheOrderItNamesNotOnTheOrderOpenNow) {
    client.setDelay(5.0);  // the person pays slowly in the payment client
    ASSERT_NO_FATAL_FAILURE(payAndFreeThePage("D150001"));
    // D150002 is past its twenty minutes, but that matters only for paying; here it merely has to
    // be a different order that still shows as waiting.
    auto second = openOrder("D150002");
    ASSERT_EQ(second->label(4)->text(), "等待支付");

    driver().advance(5.0);  // D150001 paid
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess")[0].field("orderId"), "D150001");
    // The alert starts with the paid order's number because the page in front belongs to another
    // order.
    EXPECT_EQ(alertAndDismiss().rfind("订单D150001支付成功，订票完成。", 0), 0u);
    EXPECT_EQ(second->label(4)->text(), "等待支付");
    EXPECT_FALSE(second->hasPayed());
    EXPECT_EQ(orderStatus("D150001"), "已支付");
    EXPECT_EQ(orderStatus("D150002"), "等待支付");
    ASSERT_TRUE(waitForQuiet());
    driver().advance(3.0);
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
    EXPECT_FALSE(driver().hasAlert());
}

TEST_F(PaymentTest, APaidResultAfterThePersonWentBackIsToldConfirmedOnceAndNotOfferedAgain) {
    for (const auto road : {PaymentClient::Road::OpenURL, PaymentClient::Road::Callback}) {
        // Each road gets its own order, since the first round leaves D150001 paid on the server
        // and it could not be paid again.
        const std::string order = road == PaymentClient::Road::OpenURL ? "D150001" : "D150003";
        SCOPED_TRACE(order);
        // the operator's side fails to confirm at first
        standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "0"); });
        client.setRoad(road);
        ASSERT_NO_FATAL_FAILURE(payAndFreeThePage(order));
        driver().advance(1.5);
        ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
        EXPECT_EQ(standin().requestsFor("wszf/paySuccess")[0].field("orderId"), order);
        ASSERT_TRUE(waitForQuiet());
        ASSERT_TRUE(waitForAlert());
        std::vector<std::string> told;  // the in-app road's status first, then the confirmation's outcome
        while (driver().hasAlert()) {
            told.push_back(driver().alertMessage());
            // An alert may have no 确定 button; without the second try it would stay up and the loop
            // would not end.
            if (!driver().tapAlertButton("确定")) driver().tapAlertButton("取消");
            driver().runUntilIdle();
        }
        // The texts stand in the order in which the alerts were dismissed: the confirmation's
        // outcome, then, on the Callback road, the status text.
        std::vector<std::string> expected = {"订单" + order + "支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！"};
        if (road == PaymentClient::Road::Callback) expected.push_back("9000");
        EXPECT_EQ(told, expected);

        // Opened again: paid, so not offered for payment; the confirmation can be sent again.
        auto again = openOrder(order);
        EXPECT_EQ(again->label(4)->text(), "支付成功");
        EXPECT_FALSE(again->button()->isEnabled());
        ASSERT_TRUE(again->button2()->isEnabled());
        // The button is disabled, so the tap's own result is left unchecked; the record count
        // below shows that nothing was handed over.
        driver().tap("立即支付");
        EXPECT_EQ(client.records().size(), 1u);
        standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "1"); });
        ASSERT_TRUE(driver().tap("重新获取"));
        ASSERT_TRUE(waitForRequests("wszf/paySuccess", 2));
        EXPECT_NE(alertAndDismiss().find("订票完成"), std::string::npos);
        EXPECT_EQ(orderStatus(order), "已支付");
        nav()->popViewController(false);
        driver().advance(0.5);
        // The counts above are absolute, so the client's records and the server's requests are
        // cleared for the next road. The public key and the delay are set again after the reset,
        // and the loop sets the road itself.
        client.reset();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setDelay(1.0);
        standin().clearRequests();
    }
}

TEST_F(PaymentTest, APageOfTheOrderOpenedWhileItsPaymentWasOutFollowsItsResult) {
    client.setDelay(5.0);
    {
        // The inner scope drops the test's pointer, so the navigation stack is the last to hold
        // this page here and the pop below can free it.
        auto first = openOrder("D150001");
        ASSERT_TRUE(driver().tap("立即支付"));
    }
    nav()->popViewController(false);
    driver().advance(0.5);
    auto again = openOrder("D150001");  // opened before the result: still waiting for payment
    // The button stays enabled while the payment is out, because a page loaded now still gets
    // "waiting" from the server.
    ASSERT_TRUE(again->button()->isEnabled());
    driver().advance(5.0);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    ASSERT_TRUE(waitForQuiet());
    // paid, without a tap on it
    EXPECT_EQ(again->label(4)->text(), "支付成功");
    EXPECT_FALSE(again->button()->isEnabled());
    EXPECT_EQ(alertAndDismiss().rfind("支付成功，订票完成。", 0), 0u);
    EXPECT_TRUE(again->hasPayed());
    driver().tap("立即支付");
    EXPECT_EQ(client.records().size(), 1u);
}

// An order's news while another order's page is in front (its own page covered on the stack)
// is told in an alert that names the order, and the page in front is left as it was.
TEST_F(PaymentTest, AnOrdersNewsWhileAnotherOrdersPageIsInFrontNamesItsOrder) {
    struct Case {
        const char* name;
        const char* order;
        int status;
        // Decides payConfirm for the case; in the cancelled case it has no effect, as nothing is
        // confirmed.
        bool confirms;
        const char* told;
        bool resendOnItsPage;
    } cases[] = {
        {"cancelled", "D150001", PaymentClient::kCancelled, true, "订单D150001支付失败，请重新支付！", false},
        {"confirmation failed", "D150003", PaymentClient::kPaid, false,
         "订单D150003支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！", true},
        {"confirmed", "D150001", PaymentClient::kPaid, true, "订单D150001支付成功，订票完成。", false},
    };
    client.setDelay(6.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin().updateData("wszf", [&](Value& d) { d.set("payConfirm", c.confirms ? "1" : "0"); });
        client.setStatus(c.status);
        auto own = openOrder(c.order);
        ASSERT_TRUE(driver().tap("立即支付"));
        auto other = openOrder("D150002");  // over the paying order's page, which stays on the stack
        ASSERT_EQ(other->label(4)->text(), "等待支付");
        driver().advance(6.0);
        ASSERT_TRUE(waitForQuiet());
        EXPECT_EQ(alertAndDismiss().rfind(c.told, 0), 0u);
        EXPECT_FALSE(driver().hasAlert()) << driver().alertMessage();
        EXPECT_EQ(other->label(4)->text(), "等待支付");
        EXPECT_TRUE(other->button()->isEnabled());
        EXPECT_FALSE(other->button2()->isEnabled());
        // The order's own page is covered but still alive, and it has to follow the result so that
        // 重新获取 is ready when the person goes back.
        EXPECT_EQ(own->button2()->isEnabled(), c.resendOnItsPage) << "重新获取 where its confirmation failed";
        if (c.resendOnItsPage) {
            // The covering page has to go first, as the tap is meant for the button on the paying
            // order's page. The server still refuses here, and the loop below dismisses what is
            // told.
            nav()->popViewController(false);
            driver().advance(0.5);
            ASSERT_TRUE(driver().tap("重新获取"));
            ASSERT_TRUE(waitForQuiet());
        }
        // Takes both pages of this case off the stack, so the next case starts from the root.
        nav()->popToRootViewController(false);
        driver().advance(0.5);
        while (driver().hasAlert()) driver().tapAlertButton("确定");
    }
}

// The app killed while a paid order's confirmation was out, started again on the same home:
// the order's page says it is paid, refuses 立即支付 and offers 重新获取, which confirms it.
// When the disk could not keep it, the ticket service still has it paid from the payment
// service's notice, and the page shows the server's own status.
TEST_F(PaymentTest, AnOrderPaidBeforeTheAppWasKilledIsNotPaidAgainAfterARestart) {
    struct Case {
        const char* name;
        bool diskRefuses;
        const char* shown;
        bool resend;
    } cases[] = {
        {"kept in the store", false, "支付成功", true},
        {"the disk refused the store", true, "已支付", false},
    };
    // The hook is cleared in a destructor so that a failed ASSERT, which returns early, does not
    // leave later tests with failing writes.
    struct Unhook {
        ~Unhook() { FileIO::setFailureHook(nullptr); }
    } unhook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends with the order paid on the server, so it is put back to waiting for
        // the second case to pay it.
        standin().updateData("wszf", [](Value& d) {
            for (const auto& o : d["orders"].items()) {
                Value order = o;
                if (order["orderId"].stringValue() == "D150001") order.set("status", "等待支付");
            }
        });
        standin().clearRequests();
        client.reset();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setRoad(PaymentClient::Road::OpenURL);
        restartApp();  // nothing of the last case's run
        if (c.diskRefuses) {
            const std::string path = OrderPayments::storePath();
            // Only writes to the payment store fail; other files are saved as usual, so the case
            // differs from the first in this one loss. The path is captured by value because the
            // hook outlives this block.
            FileIO::setFailureHook([path](FileIO::Step step, const std::string& p) { return step == FileIO::Step::Write && p == path; });
        }
        standin().holdReplies("wszf/paySuccess");
        {
            auto page = openOrder("D150001");
            ASSERT_TRUE(driver().tap("立即支付"));
            driver().advance(1.5);
            // The app has to be stopped after the confirmation went out and before its answer, so
            // the test waits until the server holds the reply.
            ASSERT_TRUE(waitForHeld("wszf/paySuccess"));
            // the payment service's notice has reached the ticket service too
            ASSERT_TRUE(waitFor([&] { return orderStatus("D150001") == "已支付"; }));
        }
        restartApp();  // kill -9, then started on the same home
        // The disk works again for the new run, which finds no trace of the payment in the store
        // and has to rely on the server.
        FileIO::setFailureHook(nullptr);
        auto again = openOrder("D150001");
        // With the store kept, the app knows of a paid order without a confirmation and offers the
        // resend. Without it, the server's 已支付 is shown as it is and there is nothing to send.
        EXPECT_EQ(again->label(4)->text(), c.shown);
        EXPECT_FALSE(again->button()->isEnabled());
        EXPECT_EQ(again->button2()->isEnabled(), c.resend);
        driver().tap("立即支付");
        // The one record is from the run that was stopped; a second would mean that the person
        // could pay twice.
        EXPECT_EQ(client.records().size(), 1u) << "not handed to the payment client again";
        standin().releaseReplies();  // the killed run's confirmation: nobody hears it now
        ASSERT_TRUE(waitForQuiet());
        if (c.resend) {
            ASSERT_TRUE(driver().tap("重新获取"));
            ASSERT_TRUE(waitForRequests("wszf/paySuccess", 2));
            ASSERT_TRUE(waitForQuiet());
            EXPECT_EQ(alertAndDismiss().rfind("支付成功，订票完成。", 0), 0u);
            EXPECT_FALSE(again->button2()->isEnabled());
        }
        // The stopped run sent one confirmation, and the resend adds another only where the store
        // was kept.
        EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), c.resend ? 2u : 1u);
        EXPECT_FALSE(driver().hasAlert()) << driver().alertMessage();
        nav()->popToRootViewController(false);
        driver().advance(0.5);
    }
}

TEST_F(PaymentTest, AFailedConfirmationOffersAResendAtMostOnceAMinute) {
    standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "0"); });
    auto page = openOrder("D150001");
    ASSERT_TRUE(driver().tap("立即支付"));
    driver().advance(1.5);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    EXPECT_EQ(alertAndDismiss(), "支付成功，系统确认失败，请不要离开此页面，重新获取信息！");
    ASSERT_TRUE(page->button2()->isEnabled());

    // The first resend goes out at once; the minute is counted from one resend to the next.
    ASSERT_TRUE(driver().tap("重新获取"));
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 2));
    alertAndDismiss();
    CalendarClock::shared().advance(30);
    // Half a minute after the last resend the tap sends nothing, so the count stays at 2.
    driver().tap("重新获取");
    driver().advance(0.5);
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 2u);
    // 30 + 30 = 60 seconds have now passed on the calendar clock, and a full minute is enough for
    // the next resend.
    CalendarClock::shared().advance(30);
    standin().updateData("wszf", [](Value& d) { d.set("payConfirm", "1"); });
    driver().tap("重新获取");
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 3));
    EXPECT_NE(alertAndDismiss().find("订票完成"), std::string::npos);
    EXPECT_FALSE(page->button2()->isEnabled());
    EXPECT_GT(page->sendtime(), 0);
}

TEST_F(PaymentTest, AConfirmationWithoutTheServicesEnvelopeConfirmsNothing) {
    // The reply action below replaces the server's own, so the service is installed again on the
    // way out, also when an ASSERT returns early.
    struct Restore {
        ~Restore() { qy::standin::installWszf(qy::testing::AppTest::standin()); }
    } restore;
    // what a confirmation answers, without its "status"
    standin().addReplyAction("wszf", "paySuccess", [](const qy::standin::Request&) {
        auto array = Value::dictionary({{"success", "1"}});
        // The reply holds a success of 1 deep inside but no outer status, so a check of the inner
        // value alone would take it for confirmed.
        return qy::standin::Reply::json(Value::dictionary({{"result", Value::dictionary({{"array", array}})}}));
    });
    // on the order's page
    auto page = openOrder("D150001");
    ASSERT_TRUE(driver().tap("立即支付"));
    driver().advance(1.5);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    EXPECT_EQ(alertAndDismiss(), "支付成功，系统确认失败，请不要离开此页面，重新获取信息！");
    EXPECT_TRUE(page->button2()->isEnabled());
    EXPECT_EQ(orders().stage("D150001"), OrderPayments::Stage::ConfirmationFailed);
    nav()->popViewController(false);
    driver().advance(0.5);
    // The pointer is dropped after the pop so that no page of D150001 lives on into the second
    // half.
    page.reset();

    // its page gone: the app confirms it and tells the outcome
    ASSERT_NO_FATAL_FAILURE(payAndFreeThePage("D150003"));
    driver().advance(1.5);
    // The count runs over both halves: one confirmation for D150001 and one for D150003.
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 2));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(alertAndDismiss(), "订单D150003支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！");
    EXPECT_EQ(orders().stage("D150003"), OrderPayments::Stage::ConfirmationFailed);
}

TEST_F(PaymentTest, ADetailReplyOfAnyShapeLeavesNothingToPay) {
    auto page = push(std::make_shared<BookOrderViewController>(""));
    // The shapes go from the wrong top-level type, through missing parts, to a result of the wrong
    // type and an amount that is a dictionary.
    const char* shapes[] = {"[]", "\"x\"", "{}", "{\"status\": 1, \"result\": [1]}", "{\"status\": 1, \"result\": {\"status\": 1}}",
                            "{\"status\": 1, \"result\": {\"status\": \"等待支付\", \"money\": {}}}"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        // The handler is called directly, with the request's address telling it which reply this
        // is, so each shape is tried both as order detail and as confirmation.
        page->requestJsonFinished(Value::fromJson(shape), "http://h/KovaltWebService//wszf/getOrderDeatail");
        page->requestJsonFinished(Value::fromJson(shape), "http://h/KovaltWebService//wszf/paySuccess");
        while (driver().hasAlert()) driver().tapAlertButton("确定");
    }
    // the last shape says "waiting" but has no time or amount: paying is refused, not sent
    driver().tap("立即支付");
    EXPECT_TRUE(client.records().empty());
}

class BookingTest : public qy::testing::TicketsTest {
protected:
    std::shared_ptr<DestQueryViewController> openDepartures(const std::string& dest) {
        // The destination record carries just a name, which is enough for the page to ask for
        // departures.
        auto destInfo = Value::dictionary();
        destInfo.set("destName", dest);
        auto page = push(std::make_shared<DestQueryViewController>(destInfo, CalendarClock::shared().now()));
        // the answer, whatever it was, has been handled (a failed ask leaves no list to wait for)
        waitForQuiet();
        return page;
    }
};

TEST_F(BookingTest, DeparturesWithinTheHourAreRefusedAndABookingLandsOnItsPayment) {
    auto page = openDepartures("福州");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "余票");
    ASSERT_EQ(page->ticketArrays().count(), 3u);
    EXPECT_EQ(page->destNumLabel()->text(), "当前有3个车次有余票");
    EXPECT_NE(screen().find("08:30"), std::string::npos) << screen();

    for (int row : {0, 2}) {  // 30 minutes ahead; a time that does not parse
        // Clears the last toast, so the text checked below comes from this row's tap.
        settle();
        ASSERT_TRUE(driver().tapRow(0, row));
        EXPECT_EQ(toast(), "距离发车时间太短，不能预订");
        // A refused row must leave the list in front and open no form.
        EXPECT_EQ(top(), page);
    }
    ASSERT_TRUE(driver().tapRow(0, 1));
    driver().advance(1.0);
    auto form = std::dynamic_pointer_cast<ComTicktViewController>(top());
    ASSERT_TRUE(form);
    EXPECT_NE(screen().find("2026-12-17  10:00"), std::string::npos) << screen();

    // not logged in to tickets: the common login comes first
    driver().tap("提交订单");
    driver().advance(1.0);
    // Compared by class name, so this test needs no header of the login page.
    EXPECT_EQ(top()->className(), "newSumbitViewController");
    nav()->popViewController(false);
    driver().advance(0.5);

    loginTickets("T10001");
    driver().tap("提交订单");
    // The form checks the number of tickets before the phone number, so each toast names the first
    // field still missing.
    EXPECT_EQ(toast(), "请输入您要订购的票数");
    settle();
    driver().typeText(form->textField(), "2");
    ASSERT_TRUE(driver().tap("完成")) << "the keyboard's bar puts the keyboard away";
    driver().tap("提交订单");
    EXPECT_EQ(toast(), "请输入您的手机号");
    driver().typeText(form->phone(), "13900000001");
    ASSERT_TRUE(driver().tap("完成"));
    driver().tap("提交订单");
    driver().tap("提交订单");  // a second tap while the first is on its way
    // isBooking() is true while a request is on its way, which is what makes the second tap do
    // nothing; the single preTicket request below proves it.
    ASSERT_TRUE(waitFor([&] { return !form->isBooking(); }));
    driver().advance(1.0);
    ASSERT_EQ(standin().requestsFor("wszf/preTicket").size(), 1u);
    const auto sent = standin().requestsFor("wszf/preTicket")[0];
    EXPECT_EQ(sent.field("busCode"), "QF1000");
    EXPECT_EQ(sent.field("seatsNum"), "2");
    EXPECT_EQ(sent.field("userName"), "T10001");
    EXPECT_EQ(sent.field("dcode"), "FZ01");
    EXPECT_EQ(sent.field("rcode"), "QY01");
    EXPECT_EQ(sent.field("newApi"), "true");
    auto pay = std::dynamic_pointer_cast<BookOrderViewController>(top());
    ASSERT_TRUE(pay);
    // The label may not exist until the page has loaded its view, so it is checked before it is
    // read. Two seats for 104.00 come to 52.00 each.
    ASSERT_TRUE(waitFor([&] { return pay->label(10) && pay->label(10)->text() == "104.00"; }));
    EXPECT_TRUE(pay->button()->isEnabled());
}

TEST_F(BookingTest, ABookingAnsweredAfterItsFormWasLeftIsTold) {
    loginTickets("T10001");
    auto departures = openDepartures("福州");
    ASSERT_EQ(departures->ticketArrays().count(), 3u);
    // Row 1 is used because it is the row of this list that the test above could book.
    auto form = push(std::make_shared<ComTicktViewController>(departures->ticketArrays()[1]));
    driver().typeText(form->textField(), "1");
    ASSERT_TRUE(driver().tap("完成"));
    driver().typeText(form->phone(), "13900000001");
    ASSERT_TRUE(driver().tap("完成"));
    // Held before the tap, so that the form can be left while its booking is still unanswered.
    standin().holdReplies("wszf/preTicket");
    ASSERT_TRUE(driver().tap("提交订单"));
    ASSERT_TRUE(waitForHeld("wszf/preTicket"));
    ASSERT_TRUE(popAndFree(std::move(form), 0.5));
    standin().releaseReplies("wszf/preTicket");
    ASSERT_TRUE(waitForQuiet());
    ASSERT_TRUE(waitForAlert());
    const std::string told = driver().alertMessage();
    const std::string tail = "预约成功，请在我的票务中打开该订单并支付！";
    ASSERT_EQ(told.rfind("订单", 0), 0u) << told;
    // 订单 takes 6 bytes in UTF-8. This check leaves at least one byte for the order number and
    // keeps the subtraction below from wrapping.
    ASSERT_GT(told.size(), tail.size() + 6);
    ASSERT_EQ(told.substr(told.size() - tail.size()), tail) << told;
    // The number is what remains between the 6 leading bytes and the tail, so its format need not
    // be known here.
    const std::string orderId = told.substr(6, told.size() - tail.size() - 6);
    bool made = false;
    const Value orders = standin().data("wszf")["orders"];
    // The number told has to belong to an order the server really made and that still waits for
    // payment.
    for (const auto& o : orders.items()) made = made || (o["orderId"].stringValue() == orderId && o["status"].stringValue() == "等待支付");
    EXPECT_TRUE(made) << orderId;
    EXPECT_EQ(top(), departures) << "no payment page opens over the page the person went back to";
}

TEST_F(BookingTest, TheHourIsCountedToTheSecond) {
    auto page = openDepartures("泉州");
    ASSERT_TRUE(page);
    const Value record = page->ticketArrays()[0];
    // departureTime() gives nothing for a time it cannot parse, so the first departure in this
    // list has to have a valid one.
    const double leaves = *DestQueryViewController::departureTime(record);
    // One second short of the hour is refused, while exactly 3600 seconds ahead is accepted below.
    CalendarClock::shared().setNow(leaves - 3599);
    driver().tapRow(0, 0);
    EXPECT_EQ(toast(), "距离发车时间太短，不能预订");
    // Takes the refusal's toast away before the second tap on the same row.
    settle();
    CalendarClock::shared().setNow(leaves - 3600);
    driver().tapRow(0, 0);
    driver().advance(1.0);
    EXPECT_TRUE(std::dynamic_pointer_cast<ComTicktViewController>(top()));
}

TEST_F(BookingTest, FailuresAndRepliesOfAnyShapeAreTold) {
    standin::Fault drop;
    drop.dropConnection = true;
    standin().setFault("wszf/leftTic", drop);
    auto page = openDepartures("福州");
    ASSERT_TRUE(waitForToast("查询余票失败"));
    // After a failed request the list is not an array at all, so code that counts rows has to cope
    // with that as well as with an empty one.
    EXPECT_FALSE(page->ticketArrays().isArray());

    auto form = push(std::make_shared<ComTicktViewController>(Value::fromJson("{\"FIELDS1\": \"X\"}")));
    // A booking counts as made when FIELDS1 is text that is not empty; the number 7 and the empty
    // string are both refused.
    const char* shapes[] = {"[]", "{}", "{\"status\": 1, \"result\": {\"FIELDS1\": 7}}", "{\"status\": 1, \"result\": {\"FIELDS1\": \"\"}}"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        // Each shape has to raise its own toast, so the one before it is cleared first.
        settle();
        form->requestJsonFinished(Value::fromJson(shape), "http://h/KovaltWebService//wszf/preTicket");
        EXPECT_EQ(toast(), "预约失败，请稍后再试！");
        EXPECT_EQ(top(), form);
        // The same shapes go to the departures page as if they were its list; the row count after
        // the loop shows that none of them left a row behind.
        page->requestJsonFinished(Value::fromJson(shape), "http://h/KovaltWebService//wszf/leftTic");
    }
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(nullptr, 0), 0);
}

}  // namespace
