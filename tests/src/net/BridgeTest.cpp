// The per-request bridge, fed finished replies directly: which callback a delegate gets.

#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "net/HttpServiceResponse.h"

namespace servicetest {
namespace {

// Hands finished replies and failures straight to the bridge and checks which callback its
// delegate gets, with no network in between. Each kind stands for a recording page with a
// different set of callbacks, and the page writes what it receives into a log shared with the
// test. The test must hold the page itself while the bridge works, because the bridge does not
// keep it alive.
enum class Kind { JsonOnly, JsonError, DataJson, TextAll, Silent };

std::shared_ptr<RecordingPage> makePage(Kind kind, EventLog log) {
    switch (kind) {
    case Kind::JsonOnly: return std::make_shared<JsonPage>("p", log);
    case Kind::JsonError: return std::make_shared<JsonErrorPage>("p", log);
    case Kind::DataJson: return std::make_shared<DataJsonPage>("p", log);
    case Kind::TextAll: return std::make_shared<TextAllPage>("p", log);
    case Kind::Silent: return std::make_shared<SilentPage>("p", log);
    }
    return nullptr;
}

TEST(HttpServiceResponse, OffersTheReplyAsTextElseDataElseJson) {
    // The brackets are balanced, so this is well-formed JSON: it is refused for its depth, not for
    // its syntax.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A delegate with several callbacks gets one event, text before data before JSON, so a text
    // delegate never sees a parse error. The JSON callback takes objects and arrays only: 42 and
    // "ok" are valid JSON but still count as notjson. Without an error callback, an unreadable
    // reply arrives as a null JSON value.
    struct Case {
        const char* what;
        std::string reply;
        Kind kind;
        const char* expected;  // kind of the one event, or "" for none
        const char* detail;    // json text, or the error kind
    } cases[] = {
        {"an envelope", R"({"status":"1","result":"x"})", Kind::JsonOnly, "json", R"({"status":"1","result":"x"})"},
        {"an empty array", "[]", Kind::JsonOnly, "json", "[]"},
        {"html to a delegate without error callback", "<html>500</html>", Kind::JsonOnly, "json", "null"},
        {"html", "<html>500</html>", Kind::JsonError, "error", "notjson"},
        {"an empty reply", "", Kind::JsonError, "error", "notjson"},
        {"a bare number", "42", Kind::JsonError, "error", "notjson"},
        {"a bare string", R"("ok")", Kind::JsonError, "error", "notjson"},
        {"trailing garbage", R"({"a":1} x)", Kind::JsonError, "error", "notjson"},
        {"nesting past any real reply", deep, Kind::JsonError, "error", "notjson"},
        {"data wins over json", R"({"a":1})", Kind::DataJson, "data", ""},
        {"text wins over all", "not json", Kind::TextAll, "text", ""},
        {"no matching callback", "{}", Kind::Silent, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto log = newLog();
        auto page = makePage(c.kind, log);
        qy::HttpServiceResponse bridge("http://h/KovaltWebService//jx/getDate", page);
        bridge.requestFinished(c.reply, platform::Bytes(c.reply.begin(), c.reply.end()));
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(log->empty());
            continue;
        }
        // Exactly one event, asserted before front() is called, which is undefined on an empty
        // log.
        ASSERT_EQ(log->size(), 1u);
        const Event& e = log->front();
        EXPECT_EQ(e.kind, c.expected);
        EXPECT_EQ(e.address, "http://h/KovaltWebService//jx/getDate");
        if (e.kind == "json") {
            EXPECT_EQ(e.json.toJson(), c.detail);
        } else if (e.kind == "error") {
            EXPECT_EQ(e.text, c.detail);
        } else if (e.kind == "text") {
            EXPECT_EQ(e.text, c.reply);
        } else {
            EXPECT_EQ(e.size, c.reply.size());
        }
    }
}

TEST(HttpServiceResponse, ReportsOneOutcomeAndOnlyToADelegateStillThere) {
    auto log = newLog();
    auto page = std::make_shared<JsonErrorPage>("p", log);
    auto bridge = std::make_shared<qy::HttpServiceResponse>("addr", page);
    // The first outcome settles the request; the second reply and the failure after it are
    // dropped. The bytes are left empty, as a JSON delegate is served from the text.
    bridge->requestFinished("[1]", {});
    bridge->requestFinished("[2]", {});
    bridge->requestFailed({qy::ServiceError::Kind::Transport, 7, "refused"});
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ(log->front().json.toJson(), "[1]");

    // The bridge does not keep a closed page alive: its outcome goes nowhere.
    auto closed = std::make_shared<JsonErrorPage>("closed", log);
    std::weak_ptr<JsonErrorPage> weak = closed;
    auto late = std::make_shared<qy::HttpServiceResponse>("addr", closed);
    // Drops the only strong pointer while the bridge still exists, so the expiry check proves that
    // the bridge holds none.
    closed.reset();
    EXPECT_TRUE(weak.expired());
    late->requestFinished("[3]", {});
    auto failed = std::make_shared<qy::HttpServiceResponse>("addr", std::weak_ptr<qy::HttpServiceDelegate>());
    failed->requestFailed({qy::ServiceError::Kind::Transport, 7, "refused"});
    // The closed page wrote to this same log, so the count staying at one shows that neither late
    // outcome was delivered.
    EXPECT_EQ(log->size(), 1u);
}

TEST(HttpServiceResponse, TransportFailureReachesOnlyAnErrorCallback) {
    for (Kind kind : {Kind::JsonOnly, Kind::JsonError, Kind::TextAll}) {
        auto log = newLog();
        auto page = makePage(kind, log);
        qy::HttpServiceResponse bridge("addr", page);
        bridge.requestFailed({qy::ServiceError::Kind::Transport, 7, "refused"});
        // A transport failure is not turned into a null JSON value as an unreadable reply is:
        // without an error callback, the page hears nothing.
        if (kind == Kind::JsonOnly) {
            EXPECT_TRUE(log->empty());
        } else {
            ASSERT_EQ(log->size(), 1u);
            EXPECT_EQ(log->front().kind, "error");
            EXPECT_EQ(log->front().text, "transport");
            EXPECT_EQ(log->front().address, "addr");
        }
    }
}

}  // namespace
}  // namespace servicetest
