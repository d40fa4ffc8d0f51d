// What the session tells after a step: what left the app and the stand-in's text messages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pay/AlixPayUtil.h"
#include "phone/Session.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/Application.h"
#include "platform/view/WebView.h"
#include "tests/pay/PayTestKeys.h"

namespace fs = std::filesystem;

namespace {

TEST(SessionOutsideTest, EachThingThatLeavesTheAppIsToldOnceWithSecretsMasked) {
    std::string tmpl = (fs::temp_directory_path() / "qingyu-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    {
        qy::phone::Session session;
        qy::phone::Options options;
        options.home = tmpl;
        std::string error;
        ASSERT_TRUE(session.start(options, true, error)) << error;
        session.takeOutside();

        auto& app = platform::Application::shared();
        app.openURL("http://site.example/page?user=a&password=s3cret");
        app.openURL("tel:0000-1234567");
        app.openURL("mailto:help@qingyu.example");
        platform::WebView web;
        web.stringByEvaluatingJavaScript("document.title");
        auto told = session.takeOutside();
        EXPECT_EQ(told, (std::vector<std::string>{"browser: http://site.example/page?user=a&password=***",
                                                  "dialled: 0000-1234567", "opened: mailto:help@qingyu.example",
                                                  "web view ran: document.title"}));
        EXPECT_TRUE(session.takeOutside().empty()) << "each is told once";

        // an order for the payment client: told when handed over, its answer when it comes
        platform::Settings::shared().set("paymentPrivateKey", paytest::merchantKeys().privateOneLine);
        auto& client = platform::PaymentClient::shared();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setStatus(platform::PaymentClient::kCancelled);
        client.setDelay(1.0);
        qy::AlixPayUtil::pasre("T42", "厦门-泉州", "班次 0830", "0.01", "");
        told = session.takeOutside();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("payment client: order partner=", 0), 0u) << told[0];
        EXPECT_NE(told[0].find("out_trade_no=\"T42\""), std::string::npos) << told[0];
        EXPECT_EQ(told[0].find("sign="), std::string::npos) << "the signature is left out";
        EXPECT_NE(told[0].find("(signature checks)"), std::string::npos) << told[0];
        session.wait(2.0);
        told = session.takeOutside();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told[0].rfind("payment client answered: 6001 cancelled", 0), 0u) << told[0];
        client.reset();
        platform::Settings::shared().clearOverrides();

        // the stand-in's text message, and its code for "$code"
        auto r = session.execute("type 没有 $code");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("no text message"), std::string::npos);
    }
    fs::remove_all(tmpl);
}

}  // namespace
