// Routing, recording, faults and the module hook of the stand-in server, over real HTTP.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::Value;

// Sends requests to a live server and checks both sides of the exchange: the reply the client gets
// and the record the server keeps. Most tests use the fixture's `server` and `client`, while
// curlPost() goes through libcurl where the transport's own error code matters. Faults and holds
// stay in force until they are replaced, cleared or released, so the steps of a test depend on
// their order. Requests that must stay open run on threads of their own, and the test waits until
// the server has seen them before it releases them or stops the server.
TEST_F(StandinTest, EveryUrlShapeOfTheAppRoutesToItsAction) {
    struct Case {
        std::string path;
        std::string module, action;
        Fields form;
    };
    // root() ends with a slash, so the added text decides the shape: "common/login" gives one
    // slash, "/common/login" two and "//common/transfer" three. A page directly under the root has
    // an empty module.
    const std::vector<Case> cases = {
        // root immediately followed by the path (single slash)
        {root() + "common/getNoticeNum", "common", "getNoticeNum", {}},
        {root() + "common/getPassword", "common", "getPassword", {{"telNo", "13900000001"}, {"userName", "linxiao"}}},
        {root() + "check_update.jsp", "", "check_update.jsp", {{"os_type", "ios"}}},
        // root, "/", module, "/", action (double slash)
        {root() + "/" + "common" + "/" + "login", "common", "login", {{"userName", "linxiao"}, {"password", "x"}}},
        {root() + "/common/statistic", "common", "statistic", {{"item", "客户端启动"}}},
        // three slashes
        {root() + "//common/transfer", "common", "transfer", {{"start", "火车站"}, {"end", "晴屿大学"}}},
        // runs of slashes anywhere are one separator for routing
        {root() + "common//busQuery", "common", "busQuery", {{"runPathId", "1"}, {"flag", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Leaves this case's request as the only one on record, so that seen[0] can't be an
        // earlier case's.
        server.clearRequests();
        auto res = post(c.path, c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        Value reply = json(res);
        ASSERT_TRUE(reply.isDict()) << res->body;
        // Only the routing is under test: login is sent with the password x, so the envelope must
        // carry a status but needn't report success.
        EXPECT_TRUE(reply.has("status"));
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].target, c.path);  // slashes exactly as sent
        EXPECT_EQ(seen[0].module, c.module);
        EXPECT_EQ(seen[0].action, c.action);
        EXPECT_TRUE(seen[0].webService);
    }
}

TEST_F(StandinTest, EnvelopeCarriesAllFourMembers) {
    Value reply = json(post(root() + "common/getNoticeNum"));
    // Presence is what counts here: a member may be null but may not be left out.
    for (const char* member : {"status", "result", "error", "errorCode"}) EXPECT_TRUE(reply.has(member)) << member;
    EXPECT_TRUE(reply["result"].isDict());
}

TEST_F(StandinTest, UnknownActionsAnswerAnErrorEnvelopeWithNullResult) {
    // In order: an unknown action, a known action under an unknown module, an unknown page, the
    // bare root, one path word too many, and the root without its final slash.
    for (std::string path : {root() + "/common/noSuchAction", root() + "/nomodule/login", root() + "nothing.jsp",
                             root(), root() + "/common/login/extra", std::string("/KovaltWebService")}) {
        SCOPED_TRACE(path);
        auto res = post(path, {{"a", "1"}});
        ASSERT_TRUE(res);
        Value reply = json(res);
        ASSERT_TRUE(reply.isDict()) << res->body;
        EXPECT_TRUE(reply.has("status"));
        EXPECT_FALSE(reply["error"].stringValue().empty());
        // "result" is present and literally null.
        EXPECT_TRUE(reply.has("result"));
        EXPECT_TRUE(reply["result"].isNull());
        // The raw text is searched too, so the null is seen as it was sent and not as the parser
        // reports it.
        EXPECT_NE(res->body.find("\"result\":null"), std::string::npos);
    }
    // The server is still fine afterwards.
    EXPECT_TRUE(json(post(root() + "common/getNoticeNum")).has("status"));
}

TEST_F(StandinTest, RecordsMethodTargetOrderedFieldsCookiesAndHeaders) {
    httplib::Headers headers = {{"Cookie", "JSESSIONID=abc123; theme=\"dark\""}, {"X-Probe", "yes"}};
    // The plus stands for a space, and %26 and %3D hide an ampersand and an equals sign in the
    // password. Fields must be split before they are decoded, or a&b=c would fall apart into two.
    // zeta comes before alpha so that a record sorted by name would fail.
    std::string body = "userName=%E6%9E%97+%E6%99%93&password=a%26b%3Dc&zeta=1&alpha=2";
    auto res = client->Post((root() + "/common/login?fromOs=IOS&x=%2F").c_str(), headers, body,
                            "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_TRUE(res);
    ASSERT_TRUE(server.waitForRequests(1, 2));
    Request r = server.requests().at(0);
    EXPECT_EQ(r.method, "POST");
    // target, path and query keep the bytes as sent, with the double slash and %2F; only
    // queryFields is decoded, which turns %2F into a slash.
    EXPECT_EQ(r.target, "/KovaltWebService//common/login?fromOs=IOS&x=%2F");
    EXPECT_EQ(r.path, "/KovaltWebService//common/login");
    EXPECT_EQ(r.query, "fromOs=IOS&x=%2F");
    EXPECT_EQ(r.queryFields, (Fields{{"fromOs", "IOS"}, {"x", "/"}}));
    EXPECT_EQ(r.form, (Fields{{"userName", "林 晓"}, {"password", "a&b=c"}, {"zeta", "1"}, {"alpha", "2"}}));
    EXPECT_EQ(r.body, body);
    // The quotes around "dark" belong to the cookie's syntax and are not part of the recorded
    // value.
    EXPECT_EQ(r.cookies, (Fields{{"JSESSIONID", "abc123"}, {"theme", "dark"}}));
    EXPECT_EQ(r.cookie("JSESSIONID"), "abc123");
    // Sent as X-Probe and asked for in lower case: header names are matched without regard to
    // case.
    EXPECT_EQ(r.header("x-probe"), "yes");
    EXPECT_EQ(r.field("fromOs"), "IOS");  // query fields answer when the form has none

    // A GET of a page is recorded too, with its last path word as the name.
    ASSERT_TRUE(client->Get("/Mobile/MobileNotice.aspx?ArticleIDs=1%2C2"));
    ASSERT_TRUE(server.waitForRequests(2, 2));
    auto pages = server.requestsFor("MobileNotice.aspx");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].method, "GET");
    // The page lies outside the web service root, so it is recorded but not marked as a web
    // service call.
    EXPECT_FALSE(pages[0].webService);
    EXPECT_EQ(pages[0].target, "/Mobile/MobileNotice.aspx?ArticleIDs=1%2C2");
}

TEST_F(StandinTest, RequestsForMatchesActionOrModuleAndAction) {
    post(root() + "/common/login", {{"userName", "a"}});
    post(root() + "/wszf/login", {{"userName", "b"}});
    post(root() + "/common/statistic");
    // A bare action name matches in both modules, giving 2; with the module in front, only the one
    // under wszf is left.
    EXPECT_EQ(server.requestsFor("login").size(), 2u);
    ASSERT_EQ(server.requestsFor("wszf/login").size(), 1u);
    EXPECT_EQ(server.requestsFor("wszf/login")[0].field("userName"), "b");
    EXPECT_EQ(server.requestsFor("statistic").size(), 1u);
    EXPECT_EQ(server.requestCount(), 3u);
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StandinTest, WaitForRequestsWakesOnArrivalAndTimesOut) {
    // Nothing has been sent yet, so this wait has to run out and report false.
    EXPECT_FALSE(server.waitForRequests(1, 0.1));
    // The pause gives the wait below time to begin, so that the arrival has to wake it. The thread
    // uses a client of its own.
    auto later = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        httplib::Client other(server.baseUrl());
        return bool(other.Post((root() + "common/getNoticeNum").c_str(), "", "application/x-www-form-urlencoded"));
    });
    auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(server.waitForRequests(1, 5));
    // The request comes after about 0.1 s and the wait would give up after 5 s; a limit of 3 s
    // tells a wake-up on arrival from a count looked at only when time runs out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_TRUE(later.get());
}

// What a libcurl transfer like the app's reports: the curl code and the HTTP status.
std::pair<CURLcode, long> curlPost(const std::string& url, long timeoutMs = 5000, std::string* body = nullptr) {
    CURL* curl = curl_easy_init();
    std::string sink;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Setting the fields makes the transfer a POST. libcurl keeps the pointer without copying the
    // text, which is fine for a literal.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "a=1");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // compressed replies, as the app's client
    // The plus turns the lambda into a plain function pointer: curl_easy_setopt is variadic and
    // would otherwise be handed the closure object. Returning s * n tells libcurl that all bytes
    // were taken; any other count aborts the transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
        static_cast<std::string*>(out)->append(p, s * n);
        return s * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    CURLcode code = curl_easy_perform(curl);
    // Stays 0 when the connection ends before any status line has come.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Filled after a failed transfer as well, with whatever had arrived by then.
    if (body) *body = sink;
    return {code, status};
}

TEST_F(StandinTest, DroppedConnectionIsATransportErrorAtOnce) {
    server.setFault("getNoticeNum", Fault{.dropConnection = true});
    auto begin = std::chrono::steady_clock::now();
    auto res = post(root() + "common/getNoticeNum");
    EXPECT_FALSE(res);
    auto [code, status] = curlPost(server.webServiceRoot() + "common/getNoticeNum");
    EXPECT_NE(code, CURLE_OK);
    // A time-out would also be a failure, but it would mean that the connection was left silent
    // instead of being ended.
    EXPECT_NE(code, CURLE_OPERATION_TIMEDOUT);
    // Covers both attempts together and stays below curlPost's 5 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    // The request was still recorded, and other actions are unaffected.
    EXPECT_EQ(server.requestsFor("getNoticeNum").size(), 2u);
    std::string body;
    auto [okCode, okStatus] = curlPost(server.webServiceRoot() + "/common/statistic", 5000, &body);
    EXPECT_EQ(okCode, CURLE_OK);
    EXPECT_EQ(okStatus, 200);
    EXPECT_TRUE(Value::fromJson(body).has("status")) << body;
}

TEST_F(StandinTest, NotJsonAndHttp500FaultsShapeTheReply) {
    server.setFault("common/getNoticeNum", Fault{.notJson = true});
    auto res = post(root() + "common/getNoticeNum");
    ASSERT_TRUE(res);
    // The status stays 200, so a client can notice this fault only by parsing the body.
    EXPECT_EQ(res->status, 200);
    std::string error;
    // A null value alone proves little, since the JSON text null parses to it too; the error text
    // shows that parsing failed.
    EXPECT_TRUE(Value::fromJson(res->body, &error).isNull());
    EXPECT_FALSE(error.empty());

    // Replaces the fault set before for the same action: the body is JSON again and only the
    // status is wrong.
    server.setFault("common/getNoticeNum", Fault{.http500WithJsonBody = true});
    res = post(root() + "common/getNoticeNum");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    Value reply = json(res);
    EXPECT_TRUE(reply.has("status"));
    EXPECT_TRUE(reply["result"].has("ids"));  // the normal reply, under an error status

    server.clearFaults();
    res = post(root() + "common/getNoticeNum");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(json(res).has("status"));
}

TEST_F(StandinTest, DelayHoldsOnlyTheFaultyAction) {
    server.setFault("check_update.jsp", Fault{.delaySeconds = 0.4});
    auto timed = [&](const std::string& path) {
        auto begin = std::chrono::steady_clock::now();
        auto res = post(path, {{"os_type", "ios"}});
        EXPECT_TRUE(json(res).has("status")) << path;
        return std::chrono::steady_clock::now() - begin;
    };
    // The lower bound is the delay itself, and the other action's limit of 300 ms lies below it,
    // so a delay that leaked to other actions would show.
    EXPECT_GE(timed(root() + "check_update.jsp"), std::chrono::milliseconds(400));
    EXPECT_LT(timed(root() + "common/getNoticeNum"), std::chrono::milliseconds(300));
}

TEST_F(StandinTest, DelayPastTheClientTimeoutIsATimeoutAndStopDoesNotWaitForIt) {
    // Far longer than any client here waits, so neither transfer can end by getting its reply.
    server.setFault("login", Fault{.delaySeconds = 30});
    auto [code, status] = curlPost(server.webServiceRoot() + "/common/login", 300);
    EXPECT_EQ(code, CURLE_OPERATION_TIMEDOUT);
    auto begin = std::chrono::steady_clock::now();
    // Runs on another thread with the default 5 s time-out, so it is still pending when stop() is
    // called.
    auto pending = std::async(std::launch::async, [&] { return curlPost(server.webServiceRoot() + "/common/login"); });
    // Two, because the transfer that timed out is on record as well. Without this wait stop()
    // could come before the second request, which would then fail merely for want of a server.
    ASSERT_TRUE(server.waitForRequests(2, 2));
    server.stop();
    EXPECT_NE(pending.get().first, CURLE_OK);
    // `begin` was taken before the transfer started, so a request that stop() left to its own 5 s
    // time-out would go over this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(StandinTest, AHoldKeepsRepliesUntilReleasedAndOnlyThoseItMatches) {
    // Polls for about two seconds, then compares for equality, so one held request too many fails
    // just like one too few.
    auto waitHeld = [&](const std::string& action, size_t n) {
        for (int i = 0; i < 2000 && server.heldCount(action) < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server.heldCount(action) == n;
    };
    // Each request has its own thread and client, so several can be open at once. path and form
    // are copied because the task outlives the call. Values go into the body unencoded, which
    // suits only plain ones such as the digits used here. A transport failure gives -1, which no
    // HTTP status can equal.
    auto ask = [&](const std::string& path, Fields form = {}) {
        return std::async(std::launch::async, [this, path, form] {
            httplib::Client c(server.baseUrl());
            c.set_read_timeout(5);
            std::string body;
            for (const auto& [k, v] : form) body += (body.empty() ? "" : "&") + k + "=" + v;
            auto res = c.Post(path.c_str(), body, "application/x-www-form-urlencoded");
            return res ? res->status : -1;
        });
    };
    // only the direction named is held; the other and other actions answer at once
    server.holdReplies("common/busQuery", {{"flag", "1"}});
    auto held = ask(root() + "common/busQuery", {{"runPathId", "1"}, {"flag", "1"}});
    auto heldToo = ask(root() + "common/busQuery", {{"runPathId", "1"}, {"flag", "1"}});
    // Both must be held before the others are sent; otherwise their quick answers would say
    // nothing about passing a hold in force.
    ASSERT_TRUE(waitHeld("common/busQuery", 2));
    EXPECT_EQ(ask(root() + "common/busQuery", {{"runPathId", "1"}, {"flag", "0"}}).get(), 200);
    EXPECT_EQ(ask(root() + "common/getNoticeNum").get(), 200);
    // Still no reply after 50 ms, although two later requests have been answered in the meantime.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Without an action the count covers all of them: the two with flag 1, and neither of the
    // requests that passed.
    EXPECT_EQ(server.heldCount(), 2u);

    // a release lets every held one go, and later ones are not held
    server.releaseReplies("common/busQuery");
    EXPECT_EQ(held.get(), 200);
    EXPECT_EQ(heldToo.get(), 200);
    EXPECT_EQ(server.heldCount(), 0u);
    // The same form that was held before now gets its answer without another release.
    EXPECT_EQ(ask(root() + "common/busQuery", {{"runPathId", "1"}, {"flag", "1"}}).get(), 200);

    // a release of another action leaves a hold alone; the rest of a fault follows the hold
    server.setFault("common/getNoticeNum", Fault{.http500WithJsonBody = true, .hold = true});
    auto failing = ask(root() + "common/getNoticeNum");
    ASSERT_TRUE(waitHeld("common/getNoticeNum", 1));
    // Names an action other than the held one, so `failing` has to stay where it is.
    server.releaseReplies("common/busQuery");
    EXPECT_EQ(failing.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    server.releaseReplies();
    // Once let go, the request still meets the other half of its fault and gets the 500.
    EXPECT_EQ(failing.get(), 500);

    // the reply is made as the request comes; only its sending waits
    auto word = std::make_shared<std::atomic<int>>(1);
    // The handler holds its own share of the counter, so the counter lives as long as the server
    // keeps the handler. It is atomic because a server thread reads it while the test writes.
    server.addAction("bus", "word", [word](const Request&) { return Value(word->load()); });
    server.holdReplies("bus/word");
    auto early = std::async(std::launch::async, [this] { return json(post(root() + "bus/word"))["result"]; });
    ASSERT_TRUE(waitHeld("bus/word", 1));
    // The handler has already run and read 1, so this 2 comes too late for the held reply; a reply
    // made on release would carry 2.
    word->store(2);
    server.releaseReplies("bus/word");
    EXPECT_EQ(early.get(), Value(1));

    // clearing the faults lets held requests go too: a test that forgets to release ends
    server.holdReplies("check_update.jsp");
    auto forgotten = ask(root() + "check_update.jsp");
    ASSERT_TRUE(waitHeld("check_update.jsp", 1));
    // No releaseReplies() comes before this, so clearing is the only thing that can let the
    // request go.
    server.clearFaults();
    EXPECT_EQ(forgotten.get(), 200);
}

TEST_F(StandinTest, StopDropsHeldRequestsAtOnce) {
    server.holdReplies("login");
    auto begin = std::chrono::steady_clock::now();
    auto pending = std::async(std::launch::async, [&] { return curlPost(server.webServiceRoot() + "/common/login"); });
    // The request has to be held before stop() is called, or the test would only show a refused or
    // unfinished connection. The loop gives up after 2000 tries, and the check after it reports
    // that.
    for (int i = 0; i < 2000 && server.heldCount("login") < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.heldCount("login"), 1u);
    server.stop();
    EXPECT_NE(pending.get().first, CURLE_OK);
    EXPECT_EQ(server.heldCount(), 0u);
    // Below the transfer's own 5 s time-out, so the end must have come from stop().
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    // a new start holds again until released
    ASSERT_TRUE(server.start(0));
    // No new holdReplies() is needed: the hold set at the top outlives the stop. The address is
    // asked for again because start(0) may have picked another port.
    auto again = std::async(std::launch::async, [&] { return curlPost(server.webServiceRoot() + "/common/login"); });
    for (int i = 0; i < 2000 && server.heldCount("login") < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.heldCount("login"), 1u);
    server.releaseReplies("login");
    EXPECT_EQ(again.get().first, CURLE_OK);
}

TEST_F(StandinTest, LaterModulesPlugInActionsAndPages) {
    // The returned value becomes the envelope's "result"; the server adds the status around it.
    server.addAction("bus", "ping", [](const Request& r) {
        auto result = Value::dictionary();
        result.set("echo", r.field("word"));
        return result;
    });
    Value reply = json(post(root() + "/bus/ping", {{"word", "站"}}));
    EXPECT_EQ(reply["status"].stringValue(), "200");
    EXPECT_EQ(reply["result"]["echo"].stringValue(), "站");

    // A reply action answers for the whole response: its status 202 and its text go out as they
    // are, with no envelope.
    server.addReplyAction("jx", "raw", [](const Request&) { return Reply::text("plain", 202); });
    auto res = post(root() + "/jx/raw");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 202);
    EXPECT_EQ(res->body, "plain");

    // A later registration replaces the earlier one, also for the built-in actions.
    server.addAction("common", "statistic", [](const Request&) { return Value("replaced"); });
    EXPECT_EQ(json(post(root() + "/common/statistic"))["result"].stringValue(), "replaced");

    // Registered by its full path, outside the web service root, and served as given.
    server.addPage("/custom/page.html", "<html><title>T</title></html>");
    res = client->Get("/custom/page.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "<html><title>T</title></html>");
}

TEST_F(StandinTest, AThrowingHandlerAnswersAnErrorEnvelope) {
    // The return type has to be written out: a lambda that only throws would be deduced to return
    // void and wouldn't fit the handler.
    server.addAction("bus", "boom", [](const Request&) -> Value { throw std::runtime_error("bad data"); });
    auto res = post(root() + "/bus/boom");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    Value reply = json(res);
    EXPECT_TRUE(reply.has("status"));
    // The exception's text reaches the client inside the error member, under status 500, instead
    // of ending the connection.
    EXPECT_NE(reply["error"].stringValue().find("bad data"), std::string::npos);
}

TEST(StandinLifecycle, StartsOnAGivenPortRestartsAndRefusesABusyPort) {
    StandinServer first;
    // Port 0 lets the system choose a free one; port() then tells which it was.
    ASSERT_TRUE(first.start(0));
    int port = first.port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(first.baseUrl(), "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(first.webServiceRoot(), first.baseUrl() + "/KovaltWebService/");

    StandinServer second;
    EXPECT_FALSE(second.start(port));  // taken
    // A failed start must leave the object stopped and fit for another try, since the same
    // `second` is started again below.
    EXPECT_FALSE(second.running());

    first.stop();
    EXPECT_FALSE(first.running());
    // stop() has to give up the port at once: this start asks for the very number that was refused
    // a moment ago.
    ASSERT_TRUE(second.start(port));
    httplib::Client client(second.baseUrl());
    auto res = client.Post("/KovaltWebService/common/getNoticeNum", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    second.stop();
    second.stop();  // twice is harmless
    ASSERT_TRUE(second.start(0));
}

}  // namespace
}  // namespace qy::standin::test
