// The table of service actions, walked whole: every commit goes out once over a connection
// that drops, whatever path posts it, and every cached query refuses a reply of the wrong
// shape or whose records lack (or mistype) a field its pages read, tells it as a failure and
// asks again.

#include <gtest/gtest.h>

#include <cctype>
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
        if (!a.cached()) {
            EXPECT_TRUE(a.reply.fields.empty()) << a.route;
        }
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

// A server of the test's own answering every cached query with one body, which the test sets,
// and the ask of one query through the reply cache, asked twice.
class CachedRepliesTest : public ServiceActionsTest {
protected:
    enum class Outcome { Kept, Delivered, Told };

    void SetUp() override {
        ServiceActionsTest::SetUp();
        for (const auto& action : ServiceActions::all()) {
            if (!action.cached()) continue;
            const auto slash = action.route.find('/');
            m_own.addReplyAction(action.route.substr(0, slash), action.route.substr(slash + 1),
                                 [this](const qy::standin::Request&) {
                                     std::lock_guard lock(m_mutex);
                                     return qy::standin::Reply::json(Value::fromJson(m_body));
                                 });
        }
        ASSERT_TRUE(m_own.start());
        platform::Settings::shared().pointAtServiceRoot(m_own.baseUrl());
    }
    void TearDown() override {
        platform::Settings::shared().pointAtServiceRoot(server().baseUrl());
        ServiceActionsTest::TearDown();
    }

    // The route answered with the reply: delivered (or told, once) to the asking page; kept and
    // answering the next ask from memory, or asked again.
    void answer(const std::string& route, const std::string& reply, Outcome expected) {
        SCOPED_TRACE(route + " answered " + reply);
        {
            std::lock_guard lock(m_mutex);
            m_body = reply;
        }
        auto& cache = DataCacheManager::getInstance();
        cache.idleAll();
        m_own.clearRequests();
        log->clear();
        const auto slash = route.find('/');
        auto key = DataAskKey::initWithAction(route.substr(slash + 1), root() + "/" + route.substr(0, slash));
        key->setParam("strStuId", "S1");
        auto page = std::make_shared<JsonErrorPage>("page", log);
        cache.askParamCache(key, true, page);
        ASSERT_TRUE(waitForEvents(1));
        settle();
        ASSERT_EQ(log->size(), 1u) << "told once";
        EXPECT_EQ(log->at(0).kind, expected == Outcome::Told ? "error" : "json");
        EXPECT_EQ(cache.readFromMemCache(key).isNull(), expected != Outcome::Kept);
        cache.askParamCache(key, true, page);
        ASSERT_TRUE(waitForEvents(2));
        settle();
        EXPECT_EQ(m_own.requestCount(), expected == Outcome::Kept ? 1u : 2u) << "asked again unless kept";
    }

private:
    qy::standin::StandinServer m_own{""};
    std::mutex m_mutex;
    std::string m_body;
};

// Each cached query answered with results of the wrong shape. A single record ("GetTeacherInfo",
// "getZCInfo") is read field by field; every list page needs its list.
TEST_F(CachedRepliesTest, EveryCachedQueryToldAResultOfTheWrongShapeTellsItAndAsksAgain) {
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
    for (const auto& action : ServiceActions::all()) {
        if (!action.cached()) continue;
        std::vector<std::string> replies(std::begin(anyShape), std::end(anyShape));
        if (!singleRecords.count(action.route)) replies.insert(replies.end(), std::begin(listShape), std::end(listShape));
        for (const auto& reply : replies) answer(action.route, reply, Outcome::Told);
    }
}

// What the pages read from each cached query's reply, written out from the pages: a reply
// that holds it all (numbers as texts in one record and as numbers in another, as the services
// send them), and each field a page reads, with how it reads it:
// T shown or sent as a text, N read as a number, W compared as a text, L a list of records;
// in lower case a member read only where present (its absence is read too).
struct Read {
    const char* path;  // inside the result, "." between the steps, list items by index
    char reads;
};
struct CachedReads {
    const char* route;
    const char* result;
    bool needsResult;  // an envelope without a result leaves the page nothing to draw
    std::vector<Read> reads;
};

const std::vector<CachedReads>& cachedReads() {
    static const std::vector<CachedReads> table = {
        {"common/transfer",
         R"({"array":[{"startstation":"火车站","endstation":"南站","startline":"1路","rangeA":"5"},
                      {"startstation":"火车站","endstation":"南站","startline":"2路","rangeA":3,
                       "transferstation":"中山路","transferline":"5路","rangeB":2}]})",
         false,
         {{"array", 'L'}, {"array.0.startstation", 'T'}, {"array.0.endstation", 'T'}, {"array.1.startline", 'T'},
          {"array.0.rangeA", 'T'}, {"array.1.transferstation", 't'}, {"array.1.transferline", 't'},
          {"array.1.rangeB", 't'}}},
        {"bus/searchSSR",
         R"({"shangxing":[{"busStationId":"20000","busStationName":"火车站","sn":"1"},
                          {"busStationId":20002,"busStationName":"文化宫","sn":2}],
             "xiaxing":[{"busStationId":"20003","busStationName":"文化宫","sn":"1"}],"roundRunPath":"1"})",
         true,
         {{"shangxing", 'L'}, {"xiaxing", 'L'}, {"shangxing.0.busStationId", 'T'}, {"shangxing.1.busStationName", 'T'},
          {"shangxing.0.sn", 'N'}, {"xiaxing.0.busStationName", 'T'}, {"xiaxing.0.sn", 'N'}, {"roundRunPath", 't'}}},
        {"bus/allStationOfRPName",
         R"({"lines":[{"runPathName":"1路","runPathId":"1","startName":"火车站","endName":"晴屿大学"},
                      {"runPathName":11,"runPathId":11,"startName":"","endName":"南站"}]})",
         false,
         {{"lines", 'L'}, {"lines.0.runPathName", 'T'}, {"lines.1.runPathId", 'T'}, {"lines.0.startName", 'T'},
          {"lines.0.endName", 'T'}}},
        {"bus/stationsRPByName",
         R"({"lines":[{"runPathName":"1路","runPathId":"1","startName":"火车站","endName":"晴屿大学",
                       "curName":"南站","busStationId":"20010","flag":"1"},
                      {"runPathName":"2路","runPathId":2,"startName":"a","endName":"b","curName":"南站",
                       "busStationId":20011,"flag":2}]})",
         false,
         {{"lines", 'L'}, {"lines.0.runPathName", 'T'}, {"lines.0.runPathId", 'T'}, {"lines.1.startName", 'T'},
          {"lines.0.endName", 'T'}, {"lines.0.curName", 'T'}, {"lines.1.busStationId", 'T'}, {"lines.0.flag", 'T'}}},
        {"bus/stationsRPById",
         R"([{"runPathName":"1路","runPathId":"1","startName":"火车站","endName":"晴屿大学","curName":"南站",
              "busStationId":"20010","flag":"1"}])",
         true,
         {{"0.runPathName", 'T'}, {"0.runPathId", 'T'}, {"0.startName", 'T'}, {"0.endName", 'T'}, {"0.curName", 'T'},
          {"0.busStationId", 'T'}, {"0.flag", 'T'}}},
        {"jx/getSchools", R"({"array":[{"schoolName":"晴屿驾校","wsUrl":"http://x/jxws","scId":1}]})", false,
         {{"array", 'L'}, {"array.0.schoolName", 'T'}, {"array.0.wsUrl", 't'}, {"array.0.scId", 't'}}},
        {"jx/getDate", R"({"array":[{"date":"2026-12-19"}]})", false, {{"array", 'L'}, {"array.0.date", 'T'}}},
        {"jx/getTeacher", R"({"array":[{"name":"王建国","no":"T01"},{"name":"李秀英","no":2,"id":"7"}]})", false,
         {{"array", 'L'}, {"array.0.name", 'T'}, {"array.1.no", 'T'}, {"array.1.id", 't'}}},
        {"jx/getTime", R"({"array":[{"date":"08:00"}]})", false, {{"array", 'L'}, {"array.0.date", 'T'}}},
        {"jx/getTimes", R"({"array":[{"time":"08:00","id":"S1"},{"time":"9:00"}]})", false,
         {{"array", 'L'}, {"array.1.time", 'T'}, {"array.0.id", 't'}}},
        {"jx/getTeachers", R"({"array":[{"name":"王建国","no":"T01","id":"S1"}]})", false,
         {{"array", 'L'}, {"array.0.name", 'T'}, {"array.0.no", 'T'}, {"array.0.id", 't'}}},
        {"jx/getBus", R"({"array":[{"id":"1","name":"1号班车","sName":"火车站北广场"}]})", false,
         {{"array", 'L'}, {"array.0.id", 'T'}, {"array.0.name", 'T'}, {"array.0.sName", 'T'}}},
        {"jx/getTeaTeamNames", R"({"lists":[{"teamName":"一队"}]})", false,
         {{"lists", 'L'}, {"lists.0.teamName", 'T'}}},
        {"jx/getTeamMember", R"({"lists":[{"name":"王建国","teamnum":"J1001"}]})", false,
         {{"lists", 'L'}, {"lists.0.name", 'T'}, {"lists.0.teamnum", 'T'}}},
        {"jx/checkUpdateTeam", R"({"canStr":"Y"})", true, {{"canStr", 'W'}}},
        {"jx/GetTeacherInfo",
         R"({"photourl":"photos/coach1.png","teachername":"王建国","inpassrate":"60","outpassrate":70.5,
             "intepassrate":"70.5","satisfied":"59.9","preconrate":"80"})",
         false,
         {{"photourl", 't'}, {"teachername", 'T'}, {"inpassrate", 'N'}, {"outpassrate", 'N'}, {"intepassrate", 'N'},
          {"satisfied", 'N'}, {"preconrate", 'N'}}},
        {"jx/getExamList",
         R"({"array":[{"busno":"K2","examtype":"科目一","examregdate":"2026-11-08","examdate":"2026-11-18",
                       "examadr":"考场","begtime":"09:00"}]})",
         false,
         {{"array", 'L'}, {"array.0.busno", 'T'}, {"array.0.examtype", 'T'}, {"array.0.examregdate", 'T'},
          {"array.0.examdate", 'T'}, {"array.0.examadr", 'T'}, {"array.0.begtime", 'T'}}},
        {"jx/getBusList", R"({"array":[{"busno":"闽D"}]})", false, {{"array", 'L'}}},
        {"zcsys/getZCSort", R"({"array":[{"classname":"旅游包车","description":"景区往返"}]})", false,
         {{"array", 'L'}, {"array.0.classname", 'T'}, {"array.0.description", 'T'}}},
        {"zcsys/getZCInfo", R"({"classname":"旅游包车","contents":"晴屿旅游包车"})", true,
         {{"classname", 'T'}, {"contents", 'T'}}},
        {"zcsys/getCXSort", R"({"array":[{"classname":"大巴","classid":"10"},{"classname":"中巴","classid":20}]})",
         false, {{"array", 'L'}, {"array.0.classname", 'T'}, {"array.1.classid", 'T'}}},
        {"zcsys/getCXInfoList", R"({"array":[{"pic":"http://x/1.png","title":"宇通","classid":"101"}]})", false,
         {{"array", 'L'}, {"array.0.pic", 'T'}, {"array.0.title", 'T'}, {"array.0.classid", 'T'}}},
        {"zcsys/getCXInfo",
         R"({"pics":[{"pic":"http://x/1.png"}],
             "array":[{"title":"宇通","youhou":"28 升","xinglicang":"6 立方米","fueltype":"柴油"}]})",
         true,
         {{"pics", 'L'}, {"pics.0.pic", 'T'}, {"array", 'l'}, {"array.0.title", 'T'}, {"array.0.youhou", 'T'},
          {"array.0.xinglicang", 'T'}, {"array.0.fueltype", 'T'}}},
    };
    return table;
}

// The result with the member at the path taken out (`replacement` none) or replaced.
Value changedAt(const Value& result, const std::string& path, const Value& replacement) {
    Value copy = result.deepCopy();
    Value holder = copy;
    std::string rest = path;
    for (;;) {
        const auto dot = rest.find('.');
        const std::string step = rest.substr(0, dot);
        const bool index = !step.empty() && std::isdigit(static_cast<unsigned char>(step[0]));
        if (dot == std::string::npos) {
            if (index && replacement.isNull()) holder.removeAt(std::stoul(step));
            else if (index) holder.setAt(std::stoul(step), replacement);
            else if (replacement.isNull()) holder.remove(step);
            else holder.set(step, replacement);
            return copy;
        }
        holder = index ? holder[size_t(std::stoul(step))] : holder[step];
        rest = rest.substr(dot + 1);
    }
}

// A value of the wrong type for how the page reads the member.
Value mistyped(char reads) {
    switch (std::toupper(static_cast<unsigned char>(reads))) {
    case 'T': return Value::dictionary({{"name", "x"}});  // a record where a text is shown
    case 'N': return Value("abc");                       // a text without a number where one is read
    case 'W': return Value("");                          // nothing to compare
    default: return Value::array({Value("x")});          // a list without records
    }
}

// Every cached query answered with its pages' fields, then without each one and with each one
// mistyped: the whole reply is kept and answers the next ask from memory; any of the others is
// told to the page once as a failure, not kept, and asked again.
TEST_F(CachedRepliesTest, EveryCachedQueryKeepsOnlyRecordsHoldingEachFieldItsPagesRead) {
    std::set<std::string> covered;
    for (const auto& c : cachedReads()) {
        covered.insert(c.route);
        const Value result = Value::fromJson(c.result);
        ASSERT_FALSE(result.isNull()) << c.route;
        auto envelope = [](const Value& r) { return Value::dictionary({{"status", "200"}, {"result", r}}).toJson(); };
        answer(c.route, envelope(result), Outcome::Kept);
        answer(c.route, R"({"status":"200"})", c.needsResult ? Outcome::Told : Outcome::Delivered);
        for (const auto& read : c.reads) {
            const bool optional = std::islower(static_cast<unsigned char>(read.reads));
            answer(c.route, envelope(changedAt(result, read.path, Value())), optional ? Outcome::Kept : Outcome::Told);
            answer(c.route, envelope(changedAt(result, read.path, mistyped(read.reads))), Outcome::Told);
        }
    }
    for (const auto& action : ServiceActions::all()) {
        if (action.cached()) {
            EXPECT_TRUE(covered.count(action.route)) << action.route << ": what do its pages read?";
        }
    }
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
