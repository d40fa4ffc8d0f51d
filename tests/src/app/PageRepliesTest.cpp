/*
 * Hands server replies of several shapes to the pages that take them, and counts deliveries to see
 * that none was left out. sweepParts() splits the addresses, and each part runs as a parameterized
 * test with its own PageReplies. Two further tests check the split itself and the entry that takes
 * one raw input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/PageReplies.h"

using qy::testing::PageReplies;

namespace {

// The sweep is split into parts that run as entries of their own: each module's addresses
// in even runs of at most six, the root's with the common module. Every address falls in
// exactly one part, so together they cover all of them.
std::map<std::string, std::vector<std::string>> sweepParts() {
    constexpr size_t kMaxPerPart = 6;
    std::map<std::string, std::vector<std::string>> byModule;
    std::vector<std::string> order;
    for (const auto& action : PageReplies::actions()) {
        const size_t slash = action.find('/');
        const std::string module = slash == std::string::npos ? "common" : action.substr(0, slash);
        if (!byModule.count(module)) order.push_back(module);
        byModule[module].push_back(action);
    }
    std::map<std::string, std::vector<std::string>> parts;
    for (const auto& module : order) {
        const auto& all = byModule[module];
        // Rounds up: 13 addresses need (13 + 5) / 6 = 3 parts. Then i * 3 / 13 puts 0 to 4 in the
        // first part, 5 to 8 in the second and 9 to 12 in the third.
        const size_t count = (all.size() + kMaxPerPart - 1) / kMaxPerPart;
        for (size_t i = 0; i < all.size(); ++i)
            parts[module + std::to_string(1 + i * count / all.size())].push_back(all[i]);
    }
    return parts;
}

// These become test names, in which gtest takes only letters, digits and underscores, so module
// names have to keep to that.
std::vector<std::string> partNames() {
    std::vector<std::string> names;
    for (const auto& [name, actions] : sweepParts()) names.push_back(name);
    return names;
}

class PageRepliesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PageRepliesTest, EveryPageThatTakesRepliesGetsThemAtEveryAddressAndSurvives) {
    const std::vector<std::string> mine = sweepParts().at(GetParam());
    ASSERT_FALSE(mine.empty());

    PageReplies replies;
    // Besides a good answer and a server error, these hold a result of the wrong type, deep
    // nesting and text that isn't JSON.
    const std::string shapes[] = {
        R"({"status":"200","result":{"success":"1","message":"ok","list":[{"id":"1"}]},"error":"","errorCode":"0"})",
        R"({"status":"500","result":null,"error":"服务器忙","errorCode":"500"})",
        R"({"status":"200","result":[1,"a",null,{"x":[]}]})",
        R"([[[[[[[[[[]]]]]]]]]])",
        "<html><body>502 Bad Gateway</body></html>",
        "",
    };
    for (const auto& reply : shapes) replies.sweep(reply, mine);

    // Each page is expected to get each reply twice per address: with 5 addresses that is 6 * 5 *
    // 2 = 60.
    const size_t expected = std::size(shapes) * mine.size() * 2;
    for (const auto& page : replies.pageClasses()) {
        auto it = replies.counts().find(page);
        ASSERT_NE(it, replies.counts().end()) << page;
        EXPECT_EQ(it->second, expected) << page;
    }
}

INSTANTIATE_TEST_SUITE_P(ByPart, PageRepliesTest, ::testing::ValuesIn(partNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Multisets keep repeats, so an address held twice fails the comparison just as one left out does.
TEST(PageRepliesRoadTest, ThePartsHoldEveryAddressOnce) {
    std::multiset<std::string> swept;
    for (const auto& [name, actions] : sweepParts()) swept.insert(actions.begin(), actions.end());
    const auto& all = PageReplies::actions();
    EXPECT_EQ(swept, std::multiset<std::string>(all.begin(), all.end()));
}

TEST(PageRepliesRoadTest, KnownPagesAreFoundAndTheFuzzTargetsInputReachesEveryPage) {
    PageReplies replies;
    const auto& pages = replies.pageClasses();
    // pages known to send requests are found through the registry
    for (const char* known : {"MainViewController", "newSumbitViewController", "newLoginViewController",
                              "forgetPasswordViewController", "ShowMoreViewController"})
        EXPECT_NE(std::find(pages.begin(), pages.end(), known), pages.end()) << known;

    // the fuzz target's own road: action byte, mode byte, reply
    const std::string input = std::string("\x05\x02", 2) +
                              R"({"status":"200","result":{"success":"1","message":"ok","list":[{"id":"1"}]},"error":"","errorCode":"0"})";
    replies.handOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    // One input carries one reply, so each page must have been given exactly one.
    for (const auto& page : pages) EXPECT_EQ(replies.counts().at(page), 1u) << page;
}

}  // namespace
