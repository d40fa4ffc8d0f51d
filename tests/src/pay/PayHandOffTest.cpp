/*
 * Drives an order from its hand-over to the payment client, through the client's answer, to the
 * page that waits for it. The fixture ties both return roads to one delegate: an in-app callback
 * enters paymentResult, an opened address enters openURL, and each turns the text into a
 * PayOutcome and delivers it to the orders. Time is virtual, so an answer comes when a test
 * advances the loop, while a paid order's confirmation uses the network and has to be waited for.
 * The run loop, settings, payment client and log are shared by the whole process, so SetUp fills
 * them and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include "pay/AlipayResultTarget.h"
#include "pay/AlixPayOrder.h"
#include "pay/AlixPayResult.h"
#include "pay/AlixPayUtil.h"
#include "pay/PayReturn.h"
#include <filesystem>

#include "platform/core/AppHome.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "tests/harness/ScratchFolder.h"
#include "tests/src/pay/PayTestKeys.h"
#include "tests/src/pay/RecordingPage.h"

using namespace qy;
using platform::PaymentClient;
using paytest::RecordingPage;

namespace {

// The application delegate's payment side as the app wires it: both roads go through
// PayReturn and then to the run's orders, which act on the order the result is for.
class FakeAppDelegate : public AlipayResultTarget {
public:
    // Notes the alert and the outcome before the orders act, so the records are complete even when
    // a page reacts inside deliver.
    void paymentResult(const std::string& resultString) override {
        PayOutcome o = PayReturn::handleInAppResult(resultString);
        if (o.alertText) events.push_back("alert " + *o.alertText);
        outcomes.push_back(o);
        orders.deliver(o);
    }
    void openURL(const std::string& url) {
        events.push_back("open " + url.substr(0, url.find('?')));
        PayOutcome o = PayReturn::handleOpenURL(url);
        outcomes.push_back(o);
        orders.deliver(o);
    }
    OrderPayments& paymentOrders() override { return orders; }
    OrderPayments orders;
    std::vector<std::string> events;
    std::vector<PayOutcome> outcomes;
};

// A home of the test's own: the run's orders keep the orders paid and not confirmed there.
struct ScratchHome {
    ScratchHome() : root(qy::testing::makeScratchFolder("qingyu-pay")) { platform::AppHome::setRoot(root); }
    // The save queue is flushed and reset before the folder is removed, so that no save is left to
    // write into it afterwards. remove_all reports a failure through ec instead of throwing a
    // filesystem error, as an exception leaving a destructor would end the program.
    ~ScratchHome() {
        platform::SaveQueue::shared().flush();
        platform::SaveQueue::shared().reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
};

class PayHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop is emptied before it gets its virtual clock. From then on advance(2.0) passes
        // the client's two seconds without any real waiting.
        loop.reset();
        loop.setClock(std::make_shared<platform::VirtualClock>());
        auto& s = platform::Settings::shared();
        // A path that does not exist keeps a settings file on the machine from deciding the
        // outcome; the values the tests compare with are the ones set below.
        s.setUserFile("/nonexistent/qingyu-pay-test/settings.json");
        s.set("paymentPartnerId", "2088123412341234");
        s.set("paymentSellerAccount", "seller@qingyu.example");
        s.set("paymentNotifyUrl", "http://pay.qingyu.example:82/notify_url.aspx");
        s.set("paymentPrivateKey", paytest::merchantKeys().privateOneLine);
        s.set("paymentClientPublicKeyFile", "/nonexistent/qingyu-pay-test/pub.pem");
        // A paid order's confirmation goes nowhere: a closed loopback port refuses it at once.
        s.set("webServiceBaseUrl", "http://127.0.0.1:1/KovaltWebService/");
        // Reset comes first, because it also clears the records that tests count from zero. The
        // public key set next is the partner of the private key in the settings: the client
        // accepts an order only if the two match.
        client.reset();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setDelay(2.0);
        // The hook holds a bare pointer to this fixture inside a client that outlives it, which is
        // why TearDown resets the client while the fixture still exists.
        client.setOpenURLHook([this](const std::string& url) { app->openURL(url); });
        AlixPayUtil::setResultTarget(app);
        platform::Log::setEnabled(true);
        platform::Log::startCapture();
    }
    void TearDown() override {
        platform::Log::stopCapture();
        platform::Log::clearEnabled();
        client.reset();
        platform::Settings::shared().clearOverrides();
        platform::Settings::shared().setUserFile("");
        AlixPayUtil::setResultTarget({});
        loop.reset();
    }
    // A page of the order, watching it.
    std::shared_ptr<RecordingPage> openPage(const std::string& orderId) {
        // The caller has to keep the returned pointer. Watching does not keep a page alive, as the
        // test that drops its page and then finds it expired shows.
        auto p = std::make_shared<RecordingPage>(app->orders, orderId);
        app->orders.watch(orderId, p);
        return p;
    }
    // The page's order handed over.
    OrderPayments::HandOff payTicket(const std::string& orderId = "T20240501") {
        // The default order is the one the fixture's own page watches. For another id, open a page
        // first, or nobody records what happens to it.
        return app->orders.handOver(orderId, "厦门-泉州", "班次 0830", "0.01", "http://ignored.example/");
    }
    // Runs the loop (the network in real time) until the page has heard n things.
    bool heardCount(size_t n) {
        // The wait ends as soon as n entries are there, and the second comparison then rejects
        // extra ones. With n = 4, three entries after five seconds give false, and so do five
        // entries.
        return loop.runUntil([&] { return page->heard.size() >= n; }, 5.0) && page->heard.size() == n;
    }

    platform::RunLoop& loop = platform::RunLoop::main();
    PaymentClient& client = PaymentClient::shared();
    ScratchHome home;  // before the orders, which read it
    std::shared_ptr<FakeAppDelegate> app = std::make_shared<FakeAppDelegate>();
    // Members are built in the order written and destroyed in reverse. openPage uses app, so page
    // must follow it; on the way out the page and the orders go before the home folder is deleted.
    // All of this is built before SetUp runs, so nothing here may depend on the settings made
    // there.
    std::shared_ptr<RecordingPage> page = openPage("T20240501");
};

}  // namespace

TEST_F(PayHandOff, OrderTextFieldByField) {
    // The notify address passed in must not show up: the text takes the one from the settings and
    // percent-encodes it, so ":82/" becomes "%3A82%2F". Partner and seller come from the settings
    // too. The quotes inside the body stay as they are, without escaping.
    std::string text = AlixPayUtil::getOrderInfo("T1", "厦门-泉州", R"(a "quoted" body)", "12.50", "20m",
                                                 "http://other.example/notify");
    EXPECT_EQ(text,
              "partner=\"2088123412341234\""
              "&seller_id=\"seller@qingyu.example\""
              "&out_trade_no=\"T1\""
              "&subject=\"厦门-泉州\""
              "&body=\"a \"quoted\" body\""
              "&total_fee=\"12.50\""
              "&notify_url=\"http%3A%2F%2Fpay.qingyu.example%3A82%2Fnotify_url.aspx\""
              "&service=\"mobile.securitypay.pay\""
              "&payment_type=\"1\""
              "&_input_charset=\"utf-8\""
              "&it_b_pay=\"20m\"");
}

TEST_F(PayHandOff, HandsTheSignedOrderToThePaymentClientWithTheAppScheme) {
    auto order = AlixPayUtil::pasre("2088", "s@x", "T20240501", "厦门-泉州", "班次 0830", "0.01", "http://n/");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->tradeNO(), "T20240501");
    EXPECT_EQ(order->notifyURL(), "http://n/");
    ASSERT_EQ(client.records().size(), 1u);
    const auto& rec = client.records()[0];
    EXPECT_EQ(rec.urlScheme, "TarnKovaltSchemes");
    EXPECT_TRUE(rec.signatureValid);

    // Builds the expected text a second time. The empty notify address makes no difference here,
    // since the configured one is used.
    std::string orderInfo = AlixPayUtil::getOrderInfo("T20240501", "厦门-泉州", "班次 0830", "0.01", "20m", "");
    // rfind with position 0 tests for a prefix. The signature must follow the order text directly,
    // because it covers exactly that text.
    ASSERT_EQ(rec.orderText.rfind(orderInfo + "&sign=\"", 0), 0u) << rec.orderText;
    const std::string tail = "\"&sign_type=\"RSA\"";
    // Makes sure that at least one character lies between the opening &sign=" (7 characters) and
    // the tail. The lengths are unsigned, so on a shorter text the subtraction below would wrap
    // round to a huge count.
    ASSERT_GT(rec.orderText.size(), orderInfo.size() + 7 + tail.size());
    EXPECT_EQ(rec.orderText.substr(rec.orderText.size() - tail.size()), tail);
    std::string sign = rec.orderText.substr(orderInfo.size() + 7, rec.orderText.size() - tail.size() - orderInfo.size() - 7);
    // Base64 also uses '+', '/' and '=', which would be misread in a query-like text. They must
    // arrive as %2B, %2F and %3D, so a bare one fails here.
    EXPECT_EQ(sign.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"), std::string::npos);
    // Undoes the steps in reverse, percent-encoding first and Base64 second, then checks the
    // signature over the text without its sign fields.
    EXPECT_TRUE(paytest::verifySha1(orderInfo, paytest::base64Decode(paytest::percentDecode(sign)),
                                    paytest::merchantKeys().publicPem));
    // The debug log tells that an order was signed, never the signature.
    const std::string log = platform::Log::takeCapture();
    EXPECT_NE(log.find("RSA sign result"), std::string::npos) << log;
    // Both the encoded and the decoded form are searched for. The first 24 characters are enough,
    // so a signature printed only in part is found as well.
    EXPECT_EQ(log.find(sign.substr(0, 24)), std::string::npos) << log;
    EXPECT_EQ(log.find(paytest::percentDecode(sign).substr(0, 24)), std::string::npos) << log;

    // Nothing comes back inside the call; the answer arrives on the loop after the delay.
    loop.runUntilIdle();
    EXPECT_TRUE(app->outcomes.empty());
    // Exactly the delay set in SetUp, so the answer is due at this moment and no earlier.
    loop.advance(2.0);
    ASSERT_EQ(app->outcomes.size(), 1u);
    EXPECT_EQ(app->outcomes[0].kind, PayOutcome::Kind::Success);
}

// The whole round: hand-off, the payment client's verdict, the way back, the waiting page.
TEST_F(PayHandOff, WaitingPageHearsTheOutcomeByBothRoads) {
    // A valid key pair the client does not know. Signing with it succeeds, and only the client's
    // check of the signature turns the order down.
    const auto otherKey = paytest::makeRsaKeyPair(1024);
    struct Case {
        const char* name;
        PaymentClient::Road road;
        PaymentClient::ResultForm form;
        int status;
        bool signedByMerchantKey;
        std::vector<std::string> events;
        // What the page's side must end up with, which may differ from the status the client was
        // told to give: an order signed with the wrong key is set to 9000 but comes back as 4000.
        int heardStatus;
    };
    using R = PaymentClient::Road;
    using F = PaymentClient::ResultForm;
    const std::string open = "open TarnKovaltSchemes://safepay/";
    const Case cases[] = {
        {"callback, paid", R::Callback, F::Plain, 9000, true, {"alert 9000"}, 9000},
        {"callback, paid, JSON", R::Callback, F::Json, 9000, true, {"alert 9000"}, 9000},
        {"callback, cancelled", R::Callback, F::Plain, 6001, true, {"alert 6001"}, 6001},
        {"callback, failed", R::Callback, F::Json, 4000, true, {"alert 4000"}, 4000},
        {"callback, refused signature", R::Callback, F::Plain, 9000, false, {"alert 4000"}, 4000},
        {"address, paid", R::OpenURL, F::Plain, 9000, true, {open}, 9000},
        {"address, paid, JSON", R::OpenURL, F::Json, 9000, true, {open}, 9000},
        {"address, cancelled", R::OpenURL, F::Json, 6001, true, {open}, 6001},
        {"address, refused signature", R::OpenURL, F::Json, 9000, false, {open}, 4000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets an order of its own, T1, T2 and so on. The orders object lives through
        // the whole loop and remembers paid orders, so a reused id would carry state over.
        const std::string orderId = "T" + std::to_string(++n);
        page = openPage(orderId);
        app->events.clear();
        app->outcomes.clear();
        client.setRoad(c.road);
        client.setResultForm(c.form);
        client.setStatus(c.status);
        // The key is read when the order is signed, so it must be in the settings before payTicket
        // is called.
        platform::Settings::shared().set("paymentPrivateKey", c.signedByMerchantKey
                                                                  ? paytest::merchantKeys().privateOneLine
                                                                  : otherKey.privateOneLine);
        ASSERT_EQ(payTicket(orderId), OrderPayments::HandOff::HandedOver);
        loop.advance(5.0);
        EXPECT_EQ(app->events, c.events);
        ASSERT_EQ(app->outcomes.size(), 1u);
        const auto& result = app->outcomes[0].result;
        ASSERT_TRUE(result);
        EXPECT_EQ(result->statusCode(), c.heardStatus);
        if (c.heardStatus == 9000) {
            // The service's answer carries the order back with its own signature.
            EXPECT_EQ(result->signType(), "RSA");
            ASSERT_TRUE(result->resultString());
            EXPECT_EQ(result->tradeNumber(), orderId);
            EXPECT_TRUE(result->signString());
            // Paid: confirmed from the owner (here refused by the closed port) and told.
            ASSERT_TRUE(heardCount(4)) << ::testing::PrintToString(page->heard);
            EXPECT_EQ(page->heard, (std::vector<std::string>{"PaymentOut", "Confirming", "ConfirmationFailed",
                                                             "told ConfirmationFailed"}));
        } else {
            // No network is involved when the payment fails, so everything has been heard by now
            // without waiting. The order is back at Open and can be handed over again.
            EXPECT_EQ(page->heard, (std::vector<std::string>{"PaymentOut", "Open", "told PaymentFailed"}));
        }
        // Only one payment can be out at a time. If this one still counted as out, the next case's
        // hand-over would be turned away.
        EXPECT_EQ(app->orders.paymentOut(), "");
    }
}

TEST_F(PayHandOff, AnOrderThatCannotBeSignedIsNotHandedOverAndThePageHearsPayError) {
    struct Case { const char* name; std::string key; bool readErrorLogged; };
    const Case cases[] = {
        {"EC key", paytest::ecPrivateOneLine(), true},
        {"garbage", "MIIC-not-a-key", true},
        {"no key configured", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->heard.clear();
        // Throws away what earlier cases logged, so the error found below belongs to this key.
        platform::Log::takeCapture();
        platform::Settings::shared().set("paymentPrivateKey", c.key);
        EXPECT_FALSE(AlixPayUtil::doRsa("partner=\"1\""));
        // HandedOver does not mean the client has the order. It is returned even when signing
        // fails; the failure reaches the page later, through the loop.
        ASSERT_EQ(payTicket(), OrderPayments::HandOff::HandedOver);
        EXPECT_TRUE(client.records().empty()) << "an unsigned order never reaches the payment client";
        EXPECT_EQ(page->heard, std::vector<std::string>{"PaymentOut"}) << "failed on the loop, not inside the call";
        loop.runUntilIdle();
        EXPECT_EQ(page->heard, (std::vector<std::string>{"PaymentOut", "Open", "told PaymentFailed"}));
        EXPECT_EQ(app->orders.paymentOut(), "");
        std::string log = platform::Log::takeCapture();
        EXPECT_EQ(log.find("rsa_private read error : private key is NULL") != std::string::npos, c.readErrorLogged) << log;
        EXPECT_EQ(log.find("(null)"), std::string::npos) << log;
    }
    // Without a page of the order the signed order still goes to the payment client (the
    // person pays there); its answer keeps no page alive.
    platform::Settings::shared().set("paymentPrivateKey", paytest::merchantKeys().privateOneLine);
    // A weak pointer watches the page without holding it, so it expires once the last real owner
    // lets go.
    std::weak_ptr<RecordingPage> gone = page;
    page.reset();
    app->events.clear();
    payTicket();
    loop.advance(5.0);
    EXPECT_TRUE(gone.expired());
    // The unsigned attempts above left no records, so the count is one and not four.
    ASSERT_EQ(client.records().size(), 1u);
    EXPECT_TRUE(client.records()[0].signatureValid);
    EXPECT_EQ(app->events, std::vector<std::string>{"alert 9000"});
    EXPECT_TRUE(app->orders.isPaid("T20240501"));
}

TEST_F(PayHandOff, TheKeyNeverReachesTheLog) {
    payTicket();
    loop.advance(5.0);
    std::string log = platform::Log::takeCapture();
    EXPECT_FALSE(log.empty());
    const std::string& key = paytest::merchantKeys().privateOneLine;
    // Checks whole pieces of 64 characters, which also finds a key wrapped in PEM lines of that
    // length. Any printed run of 127 characters contains one complete piece; a remainder under 64
    // at the end is not looked for. The check above that the log is not empty keeps this from
    // passing on no text at all.
    for (size_t i = 0; i + 64 <= key.size(); i += 64) EXPECT_EQ(log.find(key.substr(i, 64)), std::string::npos);
}

TEST_F(PayHandOff, ParseReadsTheAlixPayKeys) {
    // An empty value gives no order and hands nothing over, which the count of one record further
    // down confirms.
    EXPECT_FALSE(AlixPayUtil::parse(platform::Value()));
    auto info = platform::Value::dictionary({{"AlixPayPartner", "P"}, {"AlixPaySeller", "S"}, {"AlixPayTradeNO", "T9"},
                                             {"AlixPayProductName", "N"}, {"AlixPayProductDescription", "D"},
                                             {"AlixPayAmount", "1.00"}, {"AlixPayNotifyURL", "http://n/"}});
    auto order = AlixPayUtil::parse(info);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->partner(), "P");
    EXPECT_EQ(order->seller(), "S");
    EXPECT_EQ(order->tradeNO(), "T9");
    EXPECT_EQ(order->amount(), "1.00");
    // Parsing does more than read: it also signs the order and hands it to the client.
    ASSERT_EQ(client.records().size(), 1u);
    EXPECT_NE(client.records()[0].orderText.find("&out_trade_no=\"T9\"&subject=\"N\"&body=\"D\"&total_fee=\"1.00\""),
              std::string::npos);
    // The order's own description starts with the partner and seller from the dictionary. In the
    // text handed to the client, the check above begins only at the trade number and leaves those
    // two open.
    EXPECT_EQ(order->description().rfind("partner=\"P\"&seller_id=\"S\"&out_trade_no=\"T9\"", 0), 0u);
}
