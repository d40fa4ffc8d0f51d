// Which request a reply answers: the address's last two path segments, matched exactly.

#include <gtest/gtest.h>

#include <string>

#include "net/ReplyRoute.h"

namespace {

// One address with the module and action expected from it; an empty string stands for a segment
// the address does not have.
struct RouteCase {
    const char* address;
    const char* module;
    const char* action;
};

TEST(ReplyRouteTest, TheLastTwoSegmentsAreModuleAndAction) {
    // Query and fragment have to be cut off before the path is split: in
    // getTime?next=/common/login the last slash lies inside the query, and splitting first would
    // give common and login. Empty segments are skipped, so jx///getTime// still gives jx and
    // getTime. Without a scheme the first segment is no host, so jx/getTime keeps jx as its
    // module.
    const RouteCase cases[] = {
        {"http://127.0.0.1:8080/KovaltWebService/common/login", "common", "login"},
        {"http://127.0.0.1:8080/KovaltWebService//wszf/login", "wszf", "login"},
        {"http://h/KovaltWebService//jx/getTimes", "jx", "getTimes"},
        {"http://h/KovaltWebService///jx///getTime//", "jx", "getTime"},
        {"http://h/KovaltWebService/jx/getTime?strStuId=7&day=1", "jx", "getTime"},
        {"http://h/KovaltWebService/jx/getTime?next=/common/login", "jx", "getTime"},
        {"http://h/KovaltWebService/jx/getTime#common/login", "jx", "getTime"},
        {"http://h/KovaltWebService/check_update.jsp", "KovaltWebService", "check_update.jsp"},
        {"http://h/check_update.jsp", "", "check_update.jsp"},
        {"http://common/login", "", "login"},  // a host is never a module
        {"http://h", "", ""},
        {"jx/getTime", "jx", "getTime"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto route = qy::replyRouteOf(c.address);
        EXPECT_EQ(route.module, c.module);
        EXPECT_EQ(route.action, c.action);
    }
}

// Here the address is only the tail that the loop appends to the root.
struct MatchCase {
    const char* address;
    const char* module;
    const char* action;
    bool matches;
};

TEST(ReplyRouteTest, OnlyTheExactModuleAndActionMatch) {
    // The root ends in a slash, so a tail such as /wszf/login produces a double slash and
    // common/login a single one; both forms must match.
    const std::string root = "http://127.0.0.1:8080/KovaltWebService/";
    // getTime and getTimes are tried both ways round, so a prefix comparison in either direction
    // fails a row. An empty module is compared like any other and is no wildcard.
    const MatchCase cases[] = {
        {"common/login", "common", "login", true},
        {"/wszf/login", "common", "login", false},
        {"/wszf/login", "wszf", "login", true},
        {"/jx/getTimes", "jx", "getTime", false},
        {"/jx/getTime", "jx", "getTimes", false},
        {"/jx/getTime", "jx", "getTime", true},
        {"//jx//getTime/?day=1", "jx", "getTime", true},
        {"/jx/getTime?action=getTimes", "jx", "getTimes", false},
        {"/xjx/getTime", "jx", "getTime", false},
        {"/jx/getTime.do", "jx", "getTime", false},
        {"/jx/GetTime", "jx", "getTime", false},
        {"/jx/getTime", "", "getTime", false},
    };
    for (const auto& c : cases) {
        const std::string address = root + c.address;
        SCOPED_TRACE(address + " vs " + c.module + "/" + c.action);
        EXPECT_EQ(qy::isReplyTo(address, c.module, c.action), c.matches);
    }
}

TEST(ReplyRouteTest, APageRightUnderTheRootMatchesByItsLastSegment) {
    EXPECT_TRUE(qy::isReplyToPage("http://h/KovaltWebService/check_update.jsp", "check_update.jsp"));
    EXPECT_TRUE(qy::isReplyToPage("http://h/KovaltWebService//check_update.jsp?os_type=ios", "check_update.jsp"));
    EXPECT_FALSE(qy::isReplyToPage("http://h/KovaltWebService/check_update.jsp.bak", "check_update.jsp"));
    EXPECT_FALSE(qy::isReplyToPage("http://h/KovaltWebService/common/getNoticeNum", "check_update.jsp"));
    // The page name is only the next-to-last segment here, which must not count.
    EXPECT_FALSE(qy::isReplyToPage("http://h/check_update.jsp/common/getNoticeNum", "check_update.jsp"));
    // An empty address has an empty last segment, equal to the empty page name, so comparing alone
    // would match.
    EXPECT_FALSE(qy::isReplyToPage("", ""));
}

}  // namespace
