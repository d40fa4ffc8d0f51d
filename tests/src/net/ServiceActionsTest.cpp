// The table of service actions, walked whole: every commit goes out once over a connection
// that drops, whatever path posts it, and every cached query refuses a reply of the wrong
// shape, tells it as a failure and asks again.

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "ServiceTestSupport.h"
#include "net/DataAskKey.h"
#include "net/HttpService.h"
#include "net/ServiceActions.h"

namespace servicetest {
namespace {

using qy::DataAskKey;
using qy::DataCacheManager;
using qy::ServiceAction;
using qy::ServiceActions;
using qy::standin::Fault;

// The address of a route as the app forms it: root + "/" + module/action, a page right
// under the root without the slash.
std::string addressOf(const std::string& root, const std::string& route) {
    return route.find('/') == std::string::npos ? root + route : root + "/" + route;
}

class ServiceActionsTest : public ServiceLayerTest {};

TEST_F(ServiceActionsTest, AnAddressIsFoundByItsModuleAndActionInEveryShapeTheAppSends) {
    const std::string r = root();
    struct Case {
        std::string address;
        const char* route;  // nullptr: not declared
    };
    const Case cases[] = {
        {r + "/jx/getDate", "jx/getDate"},
        {r + "common/getPassword", "common/getPassword"},
        {r + "//common/transfer", "common/transfer"},
        {r + "check_update.jsp", "check_update.jsp"},
        {r + "/wszf/login", "wszf/login"},
        {r + "/common/login", "common/login"},
        {r + "/jx/getDates", nullptr},
        {r + "/bus/getDate", nullptr},
        {r + "/jx/pay.jsp?strId=1", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const ServiceAction* a = ServiceActions::of(c.address);
        if (!c.route) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->route, c.route);
    }
    // each action is declared once, and a cached query says what its reply must hold
    std::set<std::string> routes;
    for (const auto& a : ServiceActions::all()) {
        EXPECT_TRUE(routes.insert(a.route).second) << a.route << " declared twice";
        EXPECT_EQ(a.cached(), bool(a.holds)) << a.route;
    }
}

TEST_F(ServiceActionsTest, EveryCommitReachesTheServerOnceOverADroppedKeptConnectionAndIsToldAsAFailure) {
    // What the fixture shows: a query posted the same way reaches the server again on each kept
    // connection, so a commit sent as one would too.
    ASSERT_TRUE(keepConnections());
    server().clearRequests();
    server().setFault("common/getNoticeNum", Fault{.closeUnanswered = true});
    auto query = std::make_shared<JsonErrorPage>("query", log);
    qy::HttpService().asyncPostService(root() + "common/getNoticeNum", Value(), query);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_GT(server().requestsFor("common/getNoticeNum").size(), 1u);
    server().clearFaults();

    size_t commits = 0;
    for (const auto& action : ServiceActions::all()) {
        if (!action.commit()) continue;
        SCOPED_TRACE(action.route);
        ++commits;
        ASSERT_TRUE(keepConnections());
        server().clearRequests();
        server().setFault(action.route, Fault{.closeUnanswered = true});
        log->clear();
        auto page = std::make_shared<JsonErrorPage>("page", log);
        // the plain post every path uses, with a password as the logins send one
        qy::HttpService().asyncPostService(addressOf(root(), action.route),
                                           Value::dictionary({{"password", "secret-1"}}), page);
        ASSERT_TRUE(waitForEvents(1));
        settle();
        EXPECT_EQ(server().requestsFor(action.route).size(), 1u) << "the server acted on it once";
        ASSERT_EQ(log->size(), 1u);
        EXPECT_EQ(log->at(0).kind, "error");
        EXPECT_EQ(log->at(0).text, "transport");
        server().clearFaults();
    }
    EXPECT_GT(commits, 0u);
}

// Each cached query answered with results of the wrong shape. A single record ("GetTeacherInfo",
// "getZCInfo") is read field by field, so any record is one; every list page needs its list.
TEST_F(ServiceActionsTest, EveryCachedQueryToldAResultOfTheWrongShapeTellsItAndAsksAgain) {
    qy::standin::StandinServer own("");
    std::mutex mutex;
    std::string body;
    for (const auto& action : ServiceActions::all()) {
        if (!action.cached()) continue;
        const auto slash = action.route.find('/');
        own.addReplyAction(action.route.substr(0, slash), action.route.substr(slash + 1),
                           [&](const qy::standin::Request&) {
                               std::lock_guard lock(mutex);
                               return qy::standin::Reply::json(Value::fromJson(body));
                           });
    }
    ASSERT_TRUE(own.start());
    platform::Settings::shared().pointAtServiceRoot(own.baseUrl());

    const std::set<std::string> singleRecords = {"jx/GetTeacherInfo", "zcsys/getZCInfo"};
    const std::string anyShape[] = {
        R"({"status":"200","result":"garbage"})",
        R"({"status":"200","result":7})",
        R"({"status":"200","result":[1,"a"]})",
        R"({"message":"no envelope"})",
    };
    const std::string listShape[] = {
        R"({"status":"200","result":{}})",
        R"({"status":"200","result":{"array":[1],"lines":["a"],"lists":[2],"shangxing":[3],"xiaxing":[4],"pics":[5],"canStr":1}})",
    };
    auto& cache = DataCacheManager::getInstance();
    for (const auto& action : ServiceActions::all()) {
        if (!action.cached()) continue;
        std::vector<std::string> replies(std::begin(anyShape), std::end(anyShape));
        if (!singleRecords.count(action.route)) replies.insert(replies.end(), std::begin(listShape), std::end(listShape));
        for (const auto& reply : replies) {
            SCOPED_TRACE(action.route + " answered " + reply);
            {
                std::lock_guard lock(mutex);
                body = reply;
            }
            cache.idleAll();
            own.clearRequests();
            log->clear();
            const auto slash = action.route.find('/');
            auto key = DataAskKey::initWithAction(action.route.substr(slash + 1), root() + "/" + action.route.substr(0, slash));
            key->setParam("strStuId", "S1");
            auto page = std::make_shared<JsonErrorPage>("page", log);
            cache.askParamCache(key, true, page);
            ASSERT_TRUE(waitForEvents(1));
            EXPECT_EQ(log->at(0).kind, "error") << "told as a failure";
            EXPECT_TRUE(cache.readFromMemCache(key).isNull()) << "not kept";
            cache.askParamCache(key, true, page);
            ASSERT_TRUE(waitForEvents(2));
            EXPECT_EQ(own.requestCount(), 2u) << "asked again";
        }
    }
    platform::Settings::shared().pointAtServiceRoot(server().baseUrl());
}

TEST_F(ServiceActionsTest, AnUndeclaredAddressIsReportedAndGoesOutOnceWithoutBeingKept) {
    std::vector<std::string> reported;
    auto previous = ServiceActions::setUndeclaredHandler(
        [&](const std::string& address, const std::string& use) { reported.push_back(use + " " + address); });
    ASSERT_TRUE(keepConnections());
    server().clearRequests();
    server().setFault("jx/notDeclared", Fault{.closeUnanswered = true});
    auto page = std::make_shared<JsonErrorPage>("page", log);
    qy::HttpService().asyncPostService(root() + "/jx/notDeclared", Value(), page);
    ASSERT_TRUE(waitForEvents(1));
    settle();
    EXPECT_EQ(server().requestsFor("jx/notDeclared").size(), 1u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "post " + root() + "/jx/notDeclared");

    // A cached ask of an action declared only as a query, or not at all, is asked, not kept.
    server().clearFaults();
    reported.clear();
    log->clear();
    auto query = DataAskKey::initWithAction(std::string("leftTic"), root() + "/wszf");
    DataCacheManager::getInstance().askParamCache(query, true, page);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(log->at(0).kind, "json");
    EXPECT_TRUE(DataCacheManager::getInstance().readFromMemCache(query).isNull());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "cached ask " + root() + "/wszf/leftTic");
    ServiceActions::setUndeclaredHandler(std::move(previous));
}

}  // namespace
}  // namespace servicetest
