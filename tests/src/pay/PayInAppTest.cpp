#include <algorithm>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "pay/AlipayDelegate.h"
#include "pay/AlixPayResult.h"
#include "pay/AlixPayUtil.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "tests/harness/AppTest.h"
#include "tests/src/pay/PayTestKeys.h"

using platform::PaymentClient;

namespace {

// A waiting page that notes, at each callback, which alert is on screen.
class WatchingPage : public qy::AlipayDelegate, public qy::AlipayPaySuccess, public qy::AlipayPayError {
public:
    void paySuccess(const std::shared_ptr<qy::AlixPayResult>& r) override { note("paySuccess", r); }
    void payError(const std::shared_ptr<qy::AlixPayResult>& r) override { note("payError", r); }
    std::vector<std::string> heard;

private:
    void note(const std::string& name, const std::shared_ptr<qy::AlixPayResult>& r) {
        std::string line = name + " " + (r ? std::to_string(r->statusCode()) : std::string("none"));
        auto alerts = platform::AlertView::visibleAlerts();
        if (!alerts.empty()) line += " over alert " + alerts.back()->title() + ":" + alerts.back()->message();
        heard.push_back(line);
    }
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
    // The page hands its order over.
    void payTicket() {
        qy::sharedAppDelegate()->paymentWaits().await("T88", page);
        qy::AlixPayUtil::pasre("T88", "厦门-福州", "08:30 班次", "52.00", "http://n/");
    }

    PaymentClient& client = PaymentClient::shared();
    std::shared_ptr<WatchingPage> page = std::make_shared<WatchingPage>();
};

}  // namespace

TEST_F(PayInApp, BothRoadsReachTheWaitingPageThroughTheApplicationDelegate) {
    const auto otherMerchant = paytest::makeRsaKeyPair(1024);
    struct Case {
        const char* name;
        PaymentClient::Road road;
        int status;
        bool signedRight;
        std::string heard;
    };
    using R = PaymentClient::Road;
    const Case cases[] = {
        {"in-app, paid: the alert comes first", R::Callback, 9000, true, "paySuccess 9000 over alert 晴屿畅途:9000"},
        {"in-app, cancelled", R::Callback, 6001, true, "payError 6001 over alert 晴屿畅途:6001"},
        {"in-app, refused signature", R::Callback, 9000, false, "payError 4000 over alert 晴屿畅途:4000"},
        {"address, paid: no alert", R::OpenURL, 9000, true, "paySuccess 9000"},
        {"address, refused signature", R::OpenURL, 9000, false, "payError 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->heard.clear();
        client.setRoad(c.road);
        client.setStatus(c.status);
        platform::Settings::shared().set("paymentPrivateKey", c.signedRight ? paytest::merchantKeys().privatePem
                                                                           : otherMerchant.privatePem);
        payTicket();
        platform::RunLoop::main().advance(1.0);
        ASSERT_EQ(page->heard.size(), 1u);
        EXPECT_EQ(page->heard[0], c.heard);
        if (c.road == R::Callback) {
            EXPECT_EQ(driver().alertTitle(), "晴屿畅途");
            EXPECT_TRUE(driver().tapAlertButton("取消"));
            platform::RunLoop::main().runUntilIdle();
        }
        EXPECT_FALSE(driver().hasAlert());
    }
}

TEST_F(PayInApp, OpenedAddressesThatAreNotPaymentReturnsAreFailedPayments) {
    auto& app = platform::Application::shared();
    qy::sharedAppDelegate()->paymentWaits().await("T88", page);
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://SafePay/?resultStatus%3D%7B9000%7D"));
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://home"));
    EXPECT_TRUE(app.deliverOpenURL("TarnKovaltSchemes://safepay/"));
    EXPECT_EQ(page->heard, (std::vector<std::string>{"payError none", "payError none", "payError 0"}));
    EXPECT_FALSE(driver().hasAlert());
}

TEST_F(PayInApp, AnUnsignableOrderNeverReachesTheClientAndThePageHearsPayError) {
    platform::Settings::shared().set("paymentPrivateKey", paytest::ecPrivateOneLine());
    payTicket();
    platform::RunLoop::main().advance(2.0);
    EXPECT_TRUE(client.records().empty());
    EXPECT_EQ(page->heard, (std::vector<std::string>{"payError 4000"}));
}

TEST_F(PayInApp, APaidResultWhosePageWentAwayIsToldAndConfirmedOnce) {
    client.setRoad(PaymentClient::Road::Callback);
    payTicket();
    page.reset();  // the payment page closed while the client was open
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
    EXPECT_TRUE(qy::sharedAppDelegate()->paymentWaits().isPaid("T88"));

    // The same result again (the client's second road) is heard once only.
    platform::Application::shared().deliverOpenURL(client.records()[0].openedURL.empty()
                                                       ? PaymentClient::returnURL("TarnKovaltSchemes", client.records()[0].resultString)
                                                       : client.records()[0].openedURL);
    platform::RunLoop::main().advance(2.0);
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
}

// The confirmation changes the order on the server: over a kept connection that drops it
// reaches the server once, and the failure is told.
TEST_F(PayInApp, AConfirmationWhoseConnectionDropsReachesTheServerOnceAndIsTold) {
    client.setRoad(PaymentClient::Road::Callback);
    ASSERT_TRUE(keepConnections());
    qy::standin::Fault drop;
    drop.closeUnanswered = true;
    standin().setFault("wszf/paySuccess", drop);
    payTicket();
    page.reset();
    platform::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitForRequests("wszf/paySuccess", 1));
    ASSERT_TRUE(waitForQuiet());
    std::vector<std::string> told;
    for (int i = 0; i < 3 && driver().hasAlert(); ++i) {
        told.push_back(driver().alertMessage());
        if (!driver().tapAlertButton("取消")) driver().tapAlertButton("确定");
        platform::RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const std::string& m) { return m.find("系统确认失败") != std::string::npos; }), 1);
    EXPECT_EQ(standin().requestsFor("wszf/paySuccess").size(), 1u);
}

TEST_F(PayInApp, AResultActsOnlyOnTheOrderItNames) {
    // Another order's page waits; a paid result naming an order this run never handed over
    // (an address any app can open) reaches nobody and confirms nothing.
    qy::sharedAppDelegate()->paymentWaits().await("T77", page);
    const std::string paidT99 = PaymentClient::makeResultString(
        9000, "partner=\"1\"&out_trade_no=\"T99\"&success=\"true\"&sign=\"x\"&sign_type=\"RSA\"",
        PaymentClient::ResultForm::Plain);
    platform::Application::shared().deliverOpenURL(PaymentClient::returnURL("TarnKovaltSchemes", paidT99));
    qy::sharedAppDelegate()->paymentResult(paidT99);
    platform::RunLoop::main().advance(2.0);
    EXPECT_TRUE(page->heard.empty());
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_TRUE(standin().requestsFor("wszf/paySuccess").empty());
    EXPECT_FALSE(qy::sharedAppDelegate()->paymentWaits().isPaid("T99"));
    EXPECT_TRUE(qy::sharedAppDelegate()->paymentWaits().isAwaited("T77"));
}
