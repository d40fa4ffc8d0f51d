// What the session tells after a step: what left the app and the stand-in's text messages;
// and where its screenshots may go.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pay/AlixPayUtil.h"
#include "phone/Session.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/Application.h"
#include "platform/view/WebView.h"
#include "tests/harness/ScratchFolder.h"
#include "tests/src/pay/PayTestKeys.h"

namespace fs = std::filesystem;

namespace {

// Taking the list also empties it, so the checks below run in phases: act, take, compare. A second
// take with nothing done in between has to come back empty.
TEST(SessionOutsideTest, EachThingThatLeavesTheAppIsToldOnceWithSecretsMasked) {
    const std::string tmpl = qy::testing::makeScratchFolder("qingyu-session");
    ASSERT_FALSE(tmpl.empty());
    {
        qy::phone::Session session;
        qy::phone::Options options;
        options.home = tmpl;
        std::string error;
        ASSERT_TRUE(session.start(options, true, error)) << error;
        // Drops whatever starting the session reported, so the exact comparison below sees only
        // what this test causes.
        session.takeOutside();

        auto& app = platform::Application::shared();
        // Only the password's value turns into ***; user=a stays readable. The expected list keeps
        // the order of these calls.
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
        // The client is shared by the whole process and outlives the session, which is why it is
        // reset further down, together with the settings override.
        auto& client = platform::PaymentClient::shared();
        client.setMerchantPublicKey(paytest::merchantKeys().publicPem);
        client.setStatus(platform::PaymentClient::kCancelled);
        // The one-second delay holds the answer back, so the first take finds the order alone
        // (size 1). The wait of 2.0 below then runs past the delay and lets the answer in.
        client.setDelay(1.0);
        qy::AlixPayUtil::pasre("T42", "厦门-泉州", "班次 0830", "0.01", "");
        told = session.takeOutside();
        ASSERT_EQ(told.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a "begins with" test; the
        // rest of the order may vary.
        EXPECT_EQ(told[0].rfind("payment client: order partner=", 0), 0u) << told[0];
        EXPECT_NE(told[0].find("out_trade_no=\"T42\""), std::string::npos) << told[0];
        EXPECT_EQ(told[0].find("sign="), std::string::npos) << "the signature is left out";
        EXPECT_NE(told[0].find("(signature checks)"), std::string::npos) << told[0];
        session.wait(2.0);
        told = session.takeOutside();
        ASSERT_FALSE(told.empty());
        // The status kCancelled set above comes back as code 6001 in the told line.
        EXPECT_EQ(told[0].rfind("payment client answered: 6001 cancelled", 0), 0u) << told[0];
        client.reset();
        platform::Settings::shared().clearOverrides();

        // the stand-in's text message, and its code for "$code"
        auto r = session.execute("type 没有 $code");
        // With no text message received there is nothing to put in place of $code, so the whole
        // command fails instead of typing the literal word.
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("no text message"), std::string::npos);
    }
    // Removed only after the inner block has ended the session, whose home this folder is.
    fs::remove_all(tmpl);
}

// The shot goes only to a new or a regular file: it must never replace a pipe, a folder or what
// a link points at (a device too, not made here: that needs privileges a test should not use).
TEST(SessionShotTest, AShotReplacesOnlyANewOrRegularFileAndSaysWhyOtherwise) {
    const std::string tmpl = qy::testing::makeScratchFolder("qingyu-shot");
    ASSERT_FALSE(tmpl.empty());
    const fs::path dir = tmpl;
    {
        qy::phone::Session session;
        qy::phone::Options options;
        // The home is a subfolder, so the targets made below lie beside it and do not mix with the
        // session's own files.
        options.home = (dir / "home").string();
        std::string error;
        ASSERT_TRUE(session.start(options, true, error)) << error;

        // The unnamed stream closes at the end of the statement, so the three bytes are in the
        // file before a shot is taken.
        std::ofstream(dir / "old.png") << "old";
        // Nothing reads from this pipe, so an ordinary open for writing would block; the refusal
        // has to come before such an open.
        ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
        fs::create_directory(dir / "folder");
        // The link leads to a regular file that would be accepted under its own name, so the
        // refusal can only come from the link itself.
        fs::create_symlink(dir / "old.png", dir / "link.png");
        struct Case {
            const char* name;
            fs::file_type after;
            const char* why;  // nullptr: written
        } cases[] = {
            {"new.png", fs::file_type::regular, nullptr},
            {"old.png", fs::file_type::regular, nullptr},
            {"pipe", fs::file_type::fifo, "it is a pipe"},
            {"folder", fs::file_type::directory, "it is a folder"},
            {"link.png", fs::file_type::symlink, "it is a symbolic link"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path path = dir / c.name;
            auto r = session.execute("shot " + path.string());
            EXPECT_EQ(r.ok, c.why == nullptr) << r.message;
            if (c.why) {
                EXPECT_EQ(r.message, "cannot write " + path.string() + ": " + c.why);
            }
            // symlink_status looks at the path itself and does not follow links, so a link swapped
            // for a regular file would show up here.
            EXPECT_EQ(fs::symlink_status(path).type(), c.after);
        }
        // The file started with 3 bytes, so a size over 100 shows that it was replaced.
        EXPECT_GT(fs::file_size(dir / "old.png"), 100u) << "the regular file now holds the PNG";
        EXPECT_EQ(fs::read_symlink(dir / "link.png"), dir / "old.png");
    }
    fs::remove_all(dir);
}

}  // namespace
