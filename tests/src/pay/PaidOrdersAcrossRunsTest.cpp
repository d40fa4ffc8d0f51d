#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pay/AlipayResultTarget.h"
#include "pay/AlixPayUtil.h"
#include "pay/OrderPayments.h"
#include "pay/PayReturn.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/AlertView.h"
#include "tests/harness/AppTest.h"
#include "tests/src/pay/PayTestKeys.h"
#include "tests/src/pay/RecordingPage.h"

using platform::PaymentClient;
using platform::Value;
using Stage = qy::OrderPayments::Stage;
using HandOff = qy::OrderPayments::HandOff;

namespace {

// One run of the app as the payment road sees it: the receiver of the payment client's
// answers, with the run's orders as read from the home at its start. Letting it go is the
// app killed: nothing of it is left but what it wrote.
class AppRun : public qy::AlipayResultTarget {
public:
    void paymentResult(const std::string& s) override { orders.deliver(qy::PayReturn::handleInAppResult(s)); }
    qy::OrderPayments& paymentOrders() override { return orders; }
    qy::OrderPayments orders;
};

class PaidOrdersAcrossRuns : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::Settings::shared().set("paymentPrivateKey", paytest::merchantKeys().privatePem);
        client.reset();
        launch();
        start();
    }
    void TearDown() override {
        run.reset();
        qy::AlixPayUtil::setResultTarget({});
        platform::FileIO::setFailureHook(nullptr);
        client.reset();
        AppTest::TearDown();
    }
    // A new run over the same home, the last one gone as after kill -9.
    void start() {
        run.reset();
        run = std::make_shared<AppRun>();
        qy::AlixPayUtil::setResultTarget(run);
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setRoad(PaymentClient::Road::OpenURL);
        client.setOpenURLHook([weak = std::weak_ptr<AppRun>(run)](const std::string& url) {
            if (auto r = weak.lock()) r->orders.deliver(qy::PayReturn::handleOpenURL(url));
        });
    }
    qy::OrderPayments& orders() { return run->orders; }
    HandOff pay(const std::string& id) { return orders().handOver(id, "至福州汽车票", "晴屿汽车站-福州", "52.00", "http://n/"); }
    // The store as the disk has it (not a save still on its way there).
    static std::vector<std::string> storedOnDisk() {
        std::vector<std::string> ids;
        const auto text = platform::FileIO::readText(qy::OrderPayments::storePath());
        if (!text) return ids;
        const Value stored = platform::PropertyList::parse(std::string_view(*text));  // items() refers into it
        for (const auto& v : stored.items()) ids.push_back(v.stringValue());
        return ids;
    }
    static size_t confirmations() { return standin().requestsFor("wszf/paySuccess").size(); }
    static void serviceConfirms(bool yes) {
        standin().updateData("wszf", [yes](Value& d) { d.set("payConfirm", yes ? "1" : "0"); });
    }
    static std::string serverStatus(const std::string& id) {
        const Value all = standin().data("wszf")["orders"];
        for (const auto& o : all.items())
            if (o["orderId"].stringValue() == id) return o["status"].stringValue();
        return {};
    }

    std::shared_ptr<AppRun> run;
    PaymentClient& client = PaymentClient::shared();
};

}  // namespace

// Killed at each point of a payment and started again on the same home: an order that was
// paid and not confirmed is paid (never handed over again) and its confirmation can be sent,
// once; anything else starts afresh. What the store holds is on disk before the confirmation
// goes out, and goes once the ticket service confirmed the order.
TEST_F(PaidOrdersAcrossRuns, AnOrderPaidAndNotConfirmedWhenTheAppEndsIsPaidAtTheNextStart) {
    enum class Service { Confirms, Refuses, Holds, Drops };
    struct Case {
        const char* name;
        int status;       // what the person did in the payment client
        double answerIn;  // seconds until the client answers
        Service service;  // what the ticket service does with the confirmation
        Stage whenKilled;
        Stage atNextStart;
    } cases[] = {
        {"confirmation out", 9000, 1, Service::Holds, Stage::Confirming, Stage::ConfirmationFailed},
        {"confirmation refused", 9000, 1, Service::Refuses, Stage::ConfirmationFailed, Stage::ConfirmationFailed},
        {"confirmation's connection lost", 9000, 1, Service::Drops, Stage::ConfirmationFailed, Stage::ConfirmationFailed},
        {"confirmed", 9000, 1, Service::Confirms, Stage::Confirmed, Stage::Open},
        {"cancelled in the client", 6001, 1, Service::Confirms, Stage::Open, Stage::Open},
        {"still in the client", 9000, 60, Service::Confirms, Stage::PaymentOut, Stage::Open},
    };
    const std::string id = "D150001";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin().clearFaults();
        serviceConfirms(c.service != Service::Refuses);
        if (c.service == Service::Holds) standin().holdReplies("wszf/paySuccess");
        if (c.service == Service::Drops) standin().setFault("wszf/paySuccess", qy::standin::Fault{.dropConnection = true});
        client.setStatus(c.status);
        client.setDelay(c.answerIn);
        auto page = std::make_shared<paytest::RecordingPage>(orders(), id);
        orders().watch(id, page);
        const size_t sent = confirmations();

        ASSERT_EQ(pay(id), HandOff::HandedOver);
        platform::RunLoop::main().advance(1.0);
        if (c.service == Service::Holds) {
            ASSERT_TRUE(waitForHeld("wszf/paySuccess"));
        } else {
            ASSERT_TRUE(waitForQuiet());
        }
        page.reset();  // the page left while the confirmation was out
        ASSERT_EQ(paytest::stageName(orders().stage(id)), std::string(paytest::stageName(c.whenKilled)));
        const bool paid = c.atNextStart == Stage::ConfirmationFailed;
        if (paid) {
            EXPECT_EQ(storedOnDisk(), std::vector<std::string>{id}) << "on disk before the confirmation went out";
        }
        if (c.service == Service::Holds) {
            EXPECT_FALSE(orders().confirm(id)) << "one confirmation out at a time";
        }

        start();  // killed; started again
        standin().clearFaults();
        serviceConfirms(true);
        EXPECT_EQ(paytest::stageName(orders().stage(id)), std::string(paytest::stageName(c.atNextStart)));
        EXPECT_EQ(orders().isPaid(id), paid);
        if (paid) {
            const size_t handedOver = client.records().size();
            EXPECT_EQ(pay(id), HandOff::Paid);
            EXPECT_EQ(client.records().size(), handedOver) << "not handed to the payment client again";
            const size_t before = confirmations();
            ASSERT_TRUE(orders().confirm(id));
            EXPECT_FALSE(orders().confirm(id)) << "sent once";
            ASSERT_TRUE(waitForQuiet());
            EXPECT_EQ(confirmations(), before + 1);
            EXPECT_EQ(orders().stage(id), Stage::Confirmed);
            platform::SaveQueue::shared().flush();
            start();
            EXPECT_EQ(orders().stage(id), Stage::Open) << "taken off the store once confirmed";
        } else {
            EXPECT_EQ(confirmations(), sent + (c.service == Service::Confirms && c.status == 9000 && c.answerIn <= 1 ? 1 : 0));
        }
        platform::SaveQueue::shared().flush();
        EXPECT_TRUE(storedOnDisk().empty());
        // next case: the order waits for payment again and nothing is left in the client
        standin().updateData("wszf", [&](Value& d) {
            for (const auto& o : d["orders"].items()) {
                Value order = o;
                if (order["orderId"].stringValue() == id) order.set("status", "等待支付");
            }
        });
        client.reset();
        start();
        while (driver().hasAlert()) driver().tapAlertButton("确定");
    }
}

// The payment service tells the operator of the payment itself: the ticket service has the
// order paid even when the app's confirmation fails.
TEST_F(PaidOrdersAcrossRuns, ThePaymentServicesNoticeMarksTheOrderPaidOnTheServer) {
    serviceConfirms(false);
    client.setDelay(1.0);
    ASSERT_EQ(pay("D150001"), HandOff::HandedOver);
    platform::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitForQuiet());
    ASSERT_EQ(client.records().size(), 1u);
    EXPECT_EQ(client.records()[0].notifyURL, platform::Settings::shared().paymentNotifyUrl());
    size_t told = 0;
    for (const auto& r : standin().requests())
        if (r.path == "/notify_url.aspx") {
            ++told;
            EXPECT_EQ(r.field("out_trade_no"), "D150001");
            EXPECT_EQ(r.field("total_fee"), "52.00");
        }
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(orders().stage("D150001"), Stage::ConfirmationFailed);
    EXPECT_EQ(serverStatus("D150001"), "已支付");
}

// A store the disk refuses is told; the confirmation goes out all the same (the order is
// paid), and what the store held before is kept.
TEST_F(PaidOrdersAcrossRuns, AStoreTheDiskRefusesIsToldAndTheOrderIsStillConfirmed) {
    // paid in an earlier run, confirmation refused: in the store
    serviceConfirms(false);
    client.setDelay(1.0);
    ASSERT_EQ(pay("D150003"), HandOff::HandedOver);
    platform::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitForQuiet());
    while (driver().hasAlert()) driver().tapAlertButton("确定");
    ASSERT_EQ(storedOnDisk(), std::vector<std::string>{"D150003"});

    start();
    serviceConfirms(true);
    const std::string path = qy::OrderPayments::storePath();
    platform::FileIO::setFailureHook(
        [path](platform::FileIO::Step step, const std::string& p) { return step == platform::FileIO::Step::Write && p == path; });
    ASSERT_EQ(pay("D150001"), HandOff::HandedOver);
    platform::RunLoop::main().advance(1.0);
    ASSERT_TRUE(waitForQuiet());
    ASSERT_TRUE(driver().hasAlert());
    std::vector<std::string> told;
    while (driver().hasAlert()) {
        told.push_back(driver().alertMessage());
        driver().tapAlertButton("确定");
    }
    ASSERT_EQ(told.size(), 2u);  // the alert in front first
    EXPECT_EQ(told[1], "订单D150001已支付，支付记录未能保存，请检查手机存储空间");
    EXPECT_EQ(told[0].rfind("订单D150001支付成功，订票完成。", 0), 0u);
    EXPECT_EQ(orders().stage("D150001"), Stage::Confirmed);
    EXPECT_EQ(storedOnDisk(), std::vector<std::string>{"D150003"}) << "the earlier order is still kept";
    platform::FileIO::setFailureHook(nullptr);
    start();
    EXPECT_EQ(orders().stage("D150003"), Stage::ConfirmationFailed);
}

// A store that is not what this app writes holds nothing it can use: the app starts, and
// takes from it only what reads as an order id.
TEST_F(PaidOrdersAcrossRuns, ACorruptOrMissingStoreNeverStopsTheApp) {
    const std::string path = qy::OrderPayments::storePath();
    const std::pair<const char*, std::string> stores[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"a dictionary", *platform::PropertyList::toXml(Value::dictionary({{"D150001", "1"}}))},
        {"cut short", platform::PropertyList::toXml(Value::array({Value("D150001")}))->substr(0, 90)},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : stores) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(platform::FileIO::writeFileAtomically(path, std::string_view(bytes)));
        start();
        EXPECT_EQ(orders().stage("D150001"), Stage::Open);
    }
    const Value mixed = Value::array({Value("D150003"), Value::dictionary({{"a", "b"}}), Value(7), Value("")});
    ASSERT_TRUE(platform::PropertyList::write(path, mixed));
    start();
    EXPECT_EQ(orders().stage("D150003"), Stage::ConfirmationFailed);
    EXPECT_EQ(orders().stage("7"), Stage::Open);

    platform::FileIO::remove(path);
    start();
    EXPECT_EQ(orders().stage("D150003"), Stage::Open);
}
