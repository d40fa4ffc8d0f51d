/*
 * Feeds well-formed, wrong-typed, deeply nested, non-JSON and empty replies to the registered
 * pages and counts what each page was given. A crash in a page ends the run, so the counts only
 * have to show that no page was passed over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/harness/PageReplies.h"

using qy::testing::PageReplies;

namespace {

TEST(PageRepliesTest, EveryPageThatTakesRepliesGetsThemAtEveryAddressAndSurvives) {
    PageReplies replies;
    const auto& pages = replies.pageClasses();
    // pages known to send requests are found through the registry
    for (const char* known : {"MainViewController", "newSumbitViewController", "newLoginViewController",
                              "forgetPasswordViewController", "ShowMoreViewController"})
        EXPECT_NE(std::find(pages.begin(), pages.end(), known), pages.end()) << known;

    const std::string shapes[] = {
        R"({"status":"200","result":{"success":"1","message":"ok","list":[{"id":"1"}]},"error":"","errorCode":"0"})",
        R"({"status":"500","result":null,"error":"服务器忙","errorCode":"500"})",
        R"({"status":"200","result":[1,"a",null,{"x":[]}]})",
        R"([[[[[[[[[[]]]]]]]]]])",
        "<html><body>502 Bad Gateway</body></html>",
        "",
    };
    for (const auto& reply : shapes) replies.sweep(reply);

    // Six shapes, each handed over twice per action: with 10 actions a page would have to count
    // 120.
    const size_t expected = std::size(shapes) * PageReplies::actions().size() * 2;
    for (const auto& page : pages) {
        auto it = replies.counts().find(page);
        ASSERT_NE(it, replies.counts().end()) << page;
        EXPECT_EQ(it->second, expected) << page;
    }

    // the fuzz target's own road: action byte, mode byte, reply
    const std::string input = std::string("\x05\x02", 2) + shapes[0];
    replies.handOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    // One input is one reply, so this page's count rises by exactly one.
    EXPECT_EQ(replies.counts().at("MainViewController"), expected + 1);
}

}  // namespace
