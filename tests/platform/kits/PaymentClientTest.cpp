#include <gtest/gtest.h>

#include <map>

#include "pay/AlixPayResult.h"
#include "pay/AlixPayUtil.h"
#include "pay/PayReturn.h"
#include "pay/RSADataSigner.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "tests/src/pay/PayTestKeys.h"

using platform::PaymentClient;

namespace {

const std::string kOrder = R"(partner="2088"&out_trade_no="T1"&subject="票"&total_fee="0.01")";

std::string signedBy(const std::string& privateKey, const std::string& order = kOrder) {
    auto sign = qy::RSADataSigner(privateKey).signString(order);
    return qy::AlixPayUtil::signedOrderText(order, sign.value_or(""));
}

class PaymentClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.reset();
        loop.setClock(std::make_shared<platform::VirtualClock>());
        platform::Settings::shared().setUserFile("/nonexistent/qingyu-pay-test/settings.json");
        platform::Settings::shared().set("paymentClientPublicKeyFile", "/nonexistent/qingyu-pay-test/pub.pem");
        client.reset();
    }
    void TearDown() override {
        client.reset();
        platform::Settings::shared().clearOverrides();
        platform::Settings::shared().setUserFile("");
        loop.reset();
    }
    platform::RunLoop& loop = platform::RunLoop::main();
    PaymentClient& client = PaymentClient::shared();
};

}  // namespace

TEST_F(PaymentClientTest, VerifyOrderAcceptsOnlyTheMerchantsUntouchedSignature) {
    const auto& kp = paytest::merchantKeys();
    const std::string good = signedBy(kp.privateOneLine);
    ASSERT_TRUE(PaymentClient::verifyOrder(good, kp.publicPem));

    std::string tamperedOrder = good;
    tamperedOrder.replace(tamperedOrder.find("0.01"), 4, "0.02");
    std::string tamperedSign = good;
    auto s = tamperedSign.find("&sign=\"") + 8;
    tamperedSign[s] = tamperedSign[s] == 'A' ? 'B' : 'A';
    std::string md5Type = good;
    md5Type.replace(md5Type.find("\"RSA\""), 5, "\"MD5\"");
    const std::pair<const char*, std::string> refused[] = {
        {"order text changed", tamperedOrder},
        {"signature changed", tamperedSign},
        {"another sign type", md5Type},
        {"a field after the signature", good + "&extra=\"1\""},
        {"no signature", kOrder},
        {"empty signature", kOrder + "&sign=\"\"&sign_type=\"RSA\""},
        {"signature not percent-encoded Base64", kOrder + "&sign=\"%ZZ\"&sign_type=\"RSA\""},
        {"signed with the literal (null)", kOrder + "&sign=\"(null)\"&sign_type=\"RSA\""},
    };
    for (const auto& [name, order] : refused) EXPECT_FALSE(PaymentClient::verifyOrder(order, kp.publicPem)) << name;
    EXPECT_FALSE(PaymentClient::verifyOrder(good, paytest::makeRsaKeyPair(1024).publicPem)) << "another merchant";
    EXPECT_FALSE(PaymentClient::verifyOrder(good, "not a key"));
}

TEST_F(PaymentClientTest, WithoutAKeyOfItsOwnItUsesThePublicHalfOfTheConfiguredMerchantKey) {
    const auto& kp = paytest::merchantKeys();
    EXPECT_EQ(PaymentClient::publicKeyFromPrivate(kp.privateOneLine), kp.publicPem);
    EXPECT_EQ(PaymentClient::publicKeyFromPrivate(kp.privatePem), kp.publicPem);
    EXPECT_EQ(PaymentClient::publicKeyFromPrivate("junk"), "");

    platform::Settings::shared().set("paymentPrivateKey", kp.privatePem);
    platform::Settings::shared().set("paymentClientDelay", 0);
    std::vector<std::string> answers;
    client.pay(signedBy(kp.privateOneLine), "TarnKovaltSchemes", [&](const std::string& r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty());
    loop.runUntilIdle();
    client.pay(signedBy(paytest::makeRsaKeyPair(1024).privateOneLine), "TarnKovaltSchemes",
               [&](const std::string& r) { answers.push_back(r); });
    loop.runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(qy::AlixPayResult::initWithString(answers[0])->statusCode(), 9000);
    EXPECT_EQ(qy::AlixPayResult::initWithString(answers[1])->statusCode(), 4000);
}

TEST_F(PaymentClientTest, SettingsChooseStatusRoadAndForm) {
    const auto& kp = paytest::merchantKeys();
    client.setMerchantPublicKey(kp.publicPem);
    auto& s = platform::Settings::shared();
    s.set("paymentClientStatus", 6001);
    s.set("paymentClientRoad", "url");
    s.set("paymentClientResultForm", "json");
    s.set("paymentClientDelay", 3);
    std::vector<std::string> opened;
    client.setOpenURLHook([&](const std::string& url) { opened.push_back(url); });
    bool called = false;
    client.pay(signedBy(kp.privateOneLine), "TarnKovaltSchemes", [&](const std::string&) { called = true; });
    loop.advance(2.9);
    EXPECT_TRUE(opened.empty());
    loop.advance(0.2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(called) << "the address road does not also call back";
    EXPECT_EQ(opened[0].rfind("TarnKovaltSchemes://safepay/?%7B%22memo%22", 0), 0u) << opened[0];
    EXPECT_EQ(opened[0].find_first_of("{}\" ;=", opened[0].find('?')), std::string::npos);
    auto r = qy::PayReturn::resultForURL(opened[0]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statusCode(), 6001);
}

TEST_F(PaymentClientTest, ResultStringsInBothFormsReadBack) {
    for (auto form : {PaymentClient::ResultForm::Plain, PaymentClient::ResultForm::Json}) {
        for (int status : {9000, 6001, 4000}) {
            auto r = qy::AlixPayResult::initWithString(PaymentClient::makeResultString(status, "", form));
            EXPECT_EQ(r->statusCode(), status);
            EXPECT_FALSE(r->statusMessage().empty());
        }
    }
    EXPECT_EQ(PaymentClient::makeResultString(6001, "", PaymentClient::ResultForm::Plain).rfind("resultStatus={6001};memo={", 0),
              0u);
}

TEST_F(PaymentClientTest, AResetDropsAnswersStillPending) {
    const auto& kp = paytest::merchantKeys();
    client.setMerchantPublicKey(kp.publicPem);
    int answers = 0;
    client.pay(signedBy(kp.privateOneLine), "TarnKovaltSchemes", [&](const std::string&) { ++answers; });
    client.reset();
    client.setMerchantPublicKey(kp.publicPem);
    client.setDelay(5);
    client.pay(signedBy(kp.privateOneLine), "TarnKovaltSchemes", [&](const std::string&) { answers += 10; });
    loop.advance(2);
    EXPECT_EQ(answers, 0);
    loop.advance(5);
    EXPECT_EQ(answers, 10);
}

// A person in the payment client pays one order at a time: an order handed over while another
// is open ends that one, which is never answered (its late "cancelled" would name no order).
TEST_F(PaymentClientTest, AnOrderHandedOverWhileAnotherIsOpenEndsTheOpenOneUnanswered) {
    const auto& kp = paytest::merchantKeys();
    client.setMerchantPublicKey(kp.publicPem);
    client.setStatus(PaymentClient::kCancelled);
    client.setDelay(1500);
    std::vector<std::string> answered;
    auto pay = [&](const std::string& id) {
        const std::string order = "partner=\"2088\"&out_trade_no=\"" + id + "\"&subject=\"票\"&total_fee=\"0.01\"";
        client.pay(signedBy(kp.privateOneLine, order), "TarnKovaltSchemes",
                   [&answered, id](const std::string&) { answered.push_back(id); });
    };
    pay("D150104");
    loop.advance(1201);
    pay("D150105");
    loop.advance(300);  // when D150104's answer was due
    EXPECT_TRUE(answered.empty());
    ASSERT_EQ(client.records().size(), 2u);
    EXPECT_TRUE(client.records()[0].ended);
    EXPECT_FALSE(client.records()[0].answered);
    loop.advance(1200);
    EXPECT_EQ(answered, std::vector<std::string>{"D150105"});

    // an answered payment is not ended by the next hand-off
    client.setDelay(1);
    pay("D150106");
    loop.advance(1);
    EXPECT_FALSE(client.records()[1].ended);
    EXPECT_EQ(answered, (std::vector<std::string>{"D150105", "D150106"}));
}

TEST_F(PaymentClientTest, OrderFieldsAndTheNoticeOfAPaidOrder) {
    const std::string order = "partner=\"2088\"&seller_id=\"s@q\"&out_trade_no=\"D1\"&subject=\"至福州汽车票\"&"
                              "total_fee=\"52.00\"&notify_url=\"http%3A%2F%2Fh%3A82%2Fnotify_url.aspx\"";
    EXPECT_EQ(PaymentClient::orderField(order, "out_trade_no"), "D1");
    EXPECT_EQ(PaymentClient::orderField(order, "trade_no"), std::nullopt) << "not the end of a longer key";
    EXPECT_EQ(PaymentClient::orderField(order, "notify_url"), "http%3A%2F%2Fh%3A82%2Fnotify_url.aspx");
    EXPECT_EQ(PaymentClient::orderField("a=\"1", "a"), std::nullopt);

    std::map<std::string, std::string> notice;
    for (const auto& [k, v] : PaymentClient::noticeFor(signedBy(paytest::merchantKeys().privateOneLine, order))) notice[k] = v;
    EXPECT_EQ(notice["out_trade_no"], "D1");
    EXPECT_EQ(notice["total_fee"], "52.00");
    EXPECT_EQ(notice["seller_id"], "s@q");
    EXPECT_EQ(notice["trade_status"], "TRADE_SUCCESS");
    EXPECT_EQ(notice["notify_type"], "trade_status_sync");
    EXPECT_FALSE(notice["sign"].empty());
}
