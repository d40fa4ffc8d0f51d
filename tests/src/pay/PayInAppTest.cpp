#include <algorithm>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "pay/OrderPayments.h"
#include "pay/AlixPayResult.h"
#include "pay/AlixPayUtil.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/net/HttpClient.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "tests/harness/AppTest.h"
#include "tests/platform/net/DroppingServer.h"
#include "tests/src/pay/PayTestKeys.h"
#include "tests/src/pay/RecordingPage.h"

using platform::PaymentClient;

namespace {

// A page of the order that notes, at each thing it hears, which alert is on screen.
class WatchingPage : public qy::OrderPaymentView {
public:
    explicit WatchingPage(std::string orderId) : m_orderId(std::move(orderId)) {}
    void orderPaymentChanged() override { note(paytest::stageName(orders().stage(m_orderId))); }
    bool showsOrder() const override { return true; }
    void tellOrder(qy::OrderPayments::News news) override { note(paytest::newsName(news)); }
    std::vector<std::string> heard;

    static qy::OrderPayments& orders() { return qy::sharedAppDelegate()->paymentOrders(); }

private:
    void note(const std::string& what) {
        std::string line = what;
        auto alerts = platform::AlertView::visibleAlerts();
        if (!alerts.empty()) line += " over alert " + alerts.back()->title() + ":" + alerts.back()->message();
        heard.push_back(line);
    }
    std::string m_orderId;
};

class PayInApp : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::Settings::shared().set("paymentPrivateKey", paytest::merchantKeys().privatePem);
        client.reset();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setDelay(1.0);
        launch();
    }
    void TearDown() override {
        client.reset();
        AppTest::TearDown();
    }
    static qy::OrderPayments& orders() { return WatchingPage::orders(); }
    // A page of the order, which hands it over.
    std::shared_ptr<WatchingPage> payTicket(const std::string& orderId = "T88") {
        auto p = std::make_shared<WatchingPage>(orderId);
        orders().watch(orderId, p);
        EXPECT_EQ(orders().handOver(orderId, "厦门-福州", "08:30 班次", "52.00", "http://n/"),
                  qy::OrderPayments::HandOff::HandedOver);
        return p;
    }

    PaymentClient& client = PaymentClient::shared();
};

}  // namespace

TEST_F(PayInApp, BothRoadsReachTheOrderThroughTheApplicationDelegate) {
    const auto otherMerchant = paytest::makeRsaKeyPair(1024);
    struct Case {
        const char* name;
        PaymentClient::Road road;
        int status;
        bool signedRight;
        std::vector<std::string> heard;
    };
    using R = PaymentClient::Road;
    const Case cases[] = {
        {"in-app, paid: the alert comes first", R::Callback, 9000, true, {"Confirming over alert 晴屿畅途:9000"}},
        {"in-app, cancelled", R::Callback, 6001, true,
         {"Open over alert 晴屿畅途:6001", "told PaymentFailed over alert 晴屿畅途:6001"}},
        {"in-app, refused signature", R::Callback, 9000, false,
         {"Open over alert 晴屿畅途:4000", "told PaymentFailed over alert 晴屿畅途:4000"}},
        {"address, paid: no alert", R::OpenURL, 9000, true, {"Confirming"}},
        {"address, refused signature", R::OpenURL, 9000, false, {"Open", "told PaymentFailed"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.setRoad(c.road);
        client.setStatus(c.status);
        platform::Settings::shared().set("paymentPrivateKey", c.signedRight ? paytest::merchantKeys().privatePem
                                                                           : otherMerchant.privatePem);
        auto page = payTicket("T" + std::to_string(++n));
        platform::RunLoop::main().advance(1.0);
        std::vector<std::string> expected = {"PaymentOut"};
        expected.insert(expected.end(), c.heard.begin(), c.heard.end());
        // a paid order's confirmation may already have been answered too
        ASSERT_GE(page->heard.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(page->heard.begin(), page->heard.begin() + long(expected.size())), expected);
        if (c.road == R::Callback) {
            EXPECT_EQ(driver().alertTitle(), "晴屿畅途");
            EXPECT_TRUE(driver().tapAlertButton("取消"));
            platform::RunLoop::main().runUntilIdle();
        }
        EXPECT_FALSE(driver().hasAlert());
        ASSERT_TRUE(waitForQuiet());  // a paid order's confirmation has been answered
    }
}

TEST_F(PayInApp, OpenedAddressesThatAreNotPaymentReturnsActOnNoOrder) {
    auto& app = platform::Application::shared();
    client.setDelay(60.0);
    auto page = payTicket();
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://SafePay/?resultStatus%3D%7B9000%7D"));
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://home"));
    EXPECT_EQ(page->heard, std::vector<std::string>{"PaymentOut"});
    EXPECT_EQ(orders().paymentOut(), "T88");
    // A payment return that says nothing readable is a failed payment of the one out.
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://safepay/"));
    EXPECT_EQ(page->heard, (std::vector<std::string>{"PaymentOut", "Open", "told PaymentFailed"}));
    EXPECT_EQ(orders().paymentOut(), "");
    EXPECT_FALSE(driver().hasAlert());
}

TEST_F(PayInApp, AnUnsignableOrderNeverReachesTheClientAndItsPaymentFails) {
    platform::Settings::shared().set("paymentPrivateKey", paytest::ecPrivateOneLine());
    auto page = payTicket();
    platform::RunLoop::main().advance(2.0);
    EXPECT_TRUE(client.records().empty());
    EXPECT_EQ(page->heard, (std::vector<std::string>{"PaymentOut", "Open", "told PaymentFailed"}));
}

TEST_F(PayInApp, APaidResultWhosePageWentAwayIsToldAndConfirmedOnce) {
    client.setRoad(PaymentClient::Road::Callback);
    payTicket();  // its page closed while the client was open
    platform::RunLoop::main().advance(1.0);
    EXPECT_EQ(client.records().size(), 1u);
    // The client's status alert and the outcome told once the confirmation is answered; the
    // confirmation may be answered before or after the status alert is dismissed.
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    ASSERT_TRUE(waitForQuiet());
    std::vector<std::string> told;
    for (int i = 0; i < 3 && driver().hasAlert(); ++i) {
        told.push_back(driver().alertMessage());
        if (!driver().tapAlertButton("取消")) driver().tapAlertButton("确定");
        platform::RunLoop::main().runUntilIdle();
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(std::find(told.begin(), told.end(), "9000"), told.end());
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const std::string& m) { return m.rfind("订单T88支付成功", 0) == 0; }), 1);
    ASSERT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess")[0].field("orderId"), "T88");
    EXPECT_TRUE(orders().isPaid("T88"));

    // The same result again (the client's second road) is heard once only.
    platform::Application::shared().deliverOpenURL(client.records()[0].openedURL.empty()
                                                       ? PaymentClient::returnURL("TarnKovaltSchemes", client.records()[0].resultString)
                                                       : client.records()[0].openedURL);
    platform::RunLoop::main().advance(2.0);
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
}

TEST_F(PayInApp, AResultActsOnlyOnTheOrderItNames) {
    // Another order is out; a paid result naming an order this run never handed over (an
    // address any app can open) reaches nobody and confirms nothing.
    client.setDelay(60.0);
    auto page = payTicket("T77");
    const std::string paidT99 = PaymentClient::makeResultString(
        9000, "partner=\"1\"&out_trade_no=\"T99\"&success=\"true\"&sign=\"x\"&sign_type=\"RSA\"",
        PaymentClient::ResultForm::Plain);
    platform::Application::shared().deliverOpenURL(PaymentClient::returnURL("TarnKovaltSchemes", paidT99));
    qy::sharedAppDelegate()->paymentResult(paidT99);
    platform::RunLoop::main().advance(2.0);
    EXPECT_EQ(page->heard, std::vector<std::string>{"PaymentOut"});
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_TRUE(standin().requestsFor("wszf/paySuccess").empty());
    EXPECT_FALSE(orders().isPaid("T99"));
    EXPECT_EQ(orders().paymentOut(), "T77");
}

TEST_F(PayInApp, TheConfirmationReachesTheServerOnceWhenItsConnectionDrops) {
    // A ticket service that records the confirmation and falls over before it answers,
    // reached over connections earlier replies left open.
    nettest::DroppingServer server;
    platform::Settings::shared().pointAtServiceRoot(server.url("/KovaltWebService/"));
    // the payment service's notice goes to the operator's notify address, not to the ticket service
    platform::Settings::shared().set("paymentNotifyUrl", standin().baseUrl() + "/notify_url.aspx");
    int warm = 0;
    for (int i = 0; i < 4; ++i) {
        platform::HttpRequest get(server.url("/warm"));
        get.method = "GET";
        platform::HttpClient::shared().start(std::move(get),
                                             [&](const platform::HttpReply* reply, const platform::HttpError*) { warm += reply ? 1 : 0; });
    }
    ASSERT_TRUE(waitFor([&] { return warm == 4; }));

    client.setRoad(PaymentClient::Road::OpenURL);
    payTicket();  // its page closed while the client was open: the app confirms it
    platform::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitFor([&] { return orders().stage("T88") == qy::OrderPayments::Stage::ConfirmationFailed; }));
    EXPECT_EQ(server.posts(), 1);
    EXPECT_EQ(driver().alertMessage(), "订单T88支付成功，系统确认失败，请在我的票务中打开该订单，重新获取信息！");
    driver().tapAlertButton("确定");

    // Sent again on request: once more on the wire.
    EXPECT_TRUE(orders().confirm("T88"));
    EXPECT_FALSE(orders().confirm("T88")) << "one confirmation out at a time";
    ASSERT_TRUE(waitFor([&] { return orders().stage("T88") == qy::OrderPayments::Stage::ConfirmationFailed; }));
    EXPECT_EQ(server.posts(), 2);
    platform::Settings::shared().pointAtServiceRoot(standin().webServiceRoot());
}

TEST_F(PayInApp, APaymentUnansweredPastTheOrdersTimeLimitNoLongerHoldsOthersBack) {
    client.setDelay(3 * 3600.0);  // the person left the payment client without an answer
    auto first = payTicket("T1");
    auto handOverT2 = [] { return orders().handOver("T2", "厦门-福州", "08:30 班次", "52.00", "http://n/"); };
    platform::RunLoop::main().advance(qy::OrderPayments::kPaymentLapseSeconds - 1);
    EXPECT_EQ(handOverT2(), qy::OrderPayments::HandOff::AnotherOrderOut);
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(handOverT2(), qy::OrderPayments::HandOff::HandedOver);
    EXPECT_EQ(orders().paymentOut(), "T2");
    EXPECT_EQ(first->heard, (std::vector<std::string>{"PaymentOut", "Open"}));

    // A paid result of the first still counts: it names its order.
    const std::string paidT1 = PaymentClient::makeResultString(
        9000, "partner=\"1\"&out_trade_no=\"T1\"&success=\"true\"&sign=\"x\"&sign_type=\"RSA\"",
        PaymentClient::ResultForm::Plain);
    platform::Application::shared().deliverOpenURL(PaymentClient::returnURL("TarnKovaltSchemes", paidT1));
    EXPECT_TRUE(orders().isPaid("T1"));
    EXPECT_EQ(orders().paymentOut(), "T2");
    ASSERT_TRUE(waitForQuiet());
}

// The person left the first order in the payment client and, past its time limit, paid
// another: the client ends the first, so its late "cancelled", which names no order, can
// never reach the second; the second's own result still does.
TEST_F(PayInApp, ALapsedPaymentsLateResultNeverActsOnTheNextOrder) {
    client.setStatus(PaymentClient::kCancelled);
    client.setDelay(1500);
    auto first = payTicket("D150104");
    platform::RunLoop::main().advance(1201);
    auto second = payTicket("D150105");
    platform::RunLoop::main().advance(300);  // when the first's answer was due
    EXPECT_EQ(second->heard, std::vector<std::string>{"PaymentOut"});
    EXPECT_EQ(orders().paymentOut(), "D150105");
    EXPECT_EQ(orders().handOver("D150105", "厦门-福州", "08:30 班次", "52.00", "http://n/"),
              qy::OrderPayments::HandOff::ThisOrderOut);
    EXPECT_EQ(client.records().size(), 2u) << "handed over once";
    platform::RunLoop::main().advance(1200);
    ASSERT_GE(second->heard.size(), 2u);
    EXPECT_EQ(second->heard[1].rfind("Open", 0), 0u);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"PaymentOut", "Open"}));
}
