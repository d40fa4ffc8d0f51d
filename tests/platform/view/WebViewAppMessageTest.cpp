/*
 * Checks how a web view treats scripts that call `AppMsg.msgArrived`. The static parser is tried
 * first on bare strings and accepts a script only when it is that one call. The second test then
 * runs whole pages through the main loop, where a recognised message is kept only if the loaded
 * page declares a receiver. The main loop is shared, so that test resets it on entry and on exit.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/view/WebView.h"

using namespace platform;

namespace {

// Spaces around the call, either kind of quote and a closing semicolon are accepted. An escaped
// quote is unescaped, so 'b\'c' yields b'c.
TEST(WebViewAppMessageTest, OnlyOneCallOfTwoStringLiteralsIsAMessage) {
    struct Case {
        const char* script;
        bool message;
        const char* kind;
        const char* text;
    } cases[] = {
        {"AppMsg.msgArrived('_send_gps_data', '{\"lo\": 1.000000}')", true, "_send_gps_data", "{\"lo\": 1.000000}"},
        {"  AppMsg.msgArrived(\"a\",'b\\'c');  ", true, "a", "b'c"},
        {"AppMsg.msgArrived('a', 'b'); alert(1)", false, "", ""},
        {"AppMsg.msgArrived('a', b)", false, "", ""},
        {"AppMsg.msgArrived('a')", false, "", ""},
        {"AppMsg.msgArrived('a', 'b", false, "", ""},
        {"window.AppMsg.msgArrived('a', 'b')", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto m = WebView::parseAppMessage(c.script);
        ASSERT_EQ(bool(m), c.message);
        if (!m) continue;
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->text, c.text);
    }
}

TEST(WebViewAppMessageTest, APageWithAReceiverGetsTheMessageAndTheDumpShowsIt) {
    RunLoop::main().reset();
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    auto web = std::make_shared<WebView>();
    web->loadHTMLString("<title>app</title><script>var AppMsg = {};</script>", "http://h/app?password=secret");
    // The loop has not run yet, so the page is still loading; the message must wait for it and
    // come first in the list.
    web->stringByEvaluatingJavaScript("AppMsg.msgArrived('k', 'sent while loading')");
    RunLoop::main().runUntilIdle();
    web->stringByEvaluatingJavaScript("AppMsg.msgArrived('k', 'v')");
    ASSERT_EQ(web->receivedMessages().size(), 2u);
    EXPECT_EQ(web->receivedMessages()[0].text, "sent while loading");
    const std::string dump = web->dumpText();
    EXPECT_NE(dump.find("received: k v"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("secret"), std::string::npos) << dump;

    // a page without a receiver hears nothing; a new page starts with nothing
    web->loadHTMLString("<title>plain</title>", "http://h/plain");
    RunLoop::main().runUntilIdle();
    web->stringByEvaluatingJavaScript("AppMsg.msgArrived('k', 'v')");
    EXPECT_TRUE(web->receivedMessages().empty());
    // Unlike the messages, the script record outlives a page change: two calls on the first page
    // and one on the second make three.
    EXPECT_EQ(web->evaluatedScripts().size(), 3u);
    RunLoop::main().reset();
}

}  // namespace
