// The reply cache over real HTTP: coalescing, order of delivery, answers from memory inside
// the asking call, failures, and asks made from inside a callback.

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include "ServiceTestSupport.h"
#include "net/DataAskKey.h"
#include "net/JxWebServiceAsk.h"

namespace servicetest {
namespace {

using qy::DataAskKey;
using qy::DataCacheManager;
using qy::standin::Fault;

class DataCacheTest : public ServiceLayerTest {
protected:
    // Makes a new key object at each call, so a match between two calls rests on content and never
    // on the pointer. With an empty list setParam is not called and the key's parameters stay
    // none.
    std::shared_ptr<DataAskKey> key(const std::string& action, std::vector<std::pair<std::string, Value>> params) {
        auto k = DataAskKey::initWithAction(action, root() + "/jx");
        for (auto& [n, v] : params) k->setParam(n, v);
        return k;
    }
    // One manager serves the whole process, so a stored reply answers later asks with an equal
    // key. A test that needs a cold start under the same key has to call idleAll first.
    static DataCacheManager& cache() { return DataCacheManager::getInstance(); }
    // The action's replies wait in the stand-in until let go: its transfer stays under way.
    static void hold(const std::string& action) { server().holdReplies("jx/" + action); }
    // Once the action's request waits there, lets it go on.
    void letGo(const std::string& action) {
        // A fatal assertion leaves only this helper: the release is skipped and the calling test
        // goes on to its own waits.
        ASSERT_TRUE(waitForHeld("jx/" + action)) << action;
        server().releaseReplies("jx/" + action);
    }
};

TEST_F(DataCacheTest, EqualAsksInFlightShareOneTransferAndAreAnsweredInAskingOrder) {
    hold("getDate");
    auto a = std::make_shared<JsonPage>("a", log);
    auto b = std::make_shared<JsonPage>("b", log);
    // Three asks for one request: the second key has its parameters in the other order and must
    // still join the first transfer. Page a asks twice and is owed two answers, so waiters may not
    // be merged by page; the expected order is a, b, a.
    cache().askParamCache(key("getDate", {{"strStuId", "7"}, {"day", "1"}}), true, a);
    cache().askParamCache(key("getDate", {{"day", "1"}, {"strStuId", "7"}}), true, b);
    cache().askParamCache(key("getDate", {{"strStuId", "7"}, {"day", "1"}}), true, a);
    EXPECT_TRUE(log->empty());
    letGo("getDate");
    ASSERT_TRUE(waitForEvents(3));
    // The wait above ends at the third event; a fourth delivery or a second request would only
    // show after this.
    settle();

    EXPECT_EQ(server().requests().size(), 1u);
    ASSERT_EQ(log->size(), 3u);
    const char* order[] = {"a", "b", "a"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(log->at(i).page, order[i]);
        EXPECT_EQ(log->at(i).address, root() + "/jx/getDate");
        // The waiters get one shared reply object, not a copy each, which is why a change made by
        // one page must not reach it.
        EXPECT_TRUE(log->at(i).json.sameObject(log->at(0).json));
    }

    // Stored: the next ask is answered before the call returns, and nothing is sent.
    auto c = std::make_shared<JsonPage>("c", log);
    cache().askParamCache(key("getDate", {{"day", "1"}, {"strStuId", "7"}}), true, c);
    ASSERT_EQ(log->size(), 4u);
    EXPECT_EQ(log->at(3).page, "c");
    EXPECT_TRUE(log->at(3).json.sameObject(log->at(0).json));
    settle();
    EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(DataCacheTest, AKeyChangedAfterAskingDoesNotStrandItsPage) {
    hold("getDate");
    auto page = std::make_shared<JsonPage>("p", log);
    auto k = key("getDate", {{"strStuId", "7"}, {"day", "1"}});
    // The cache has to keep its own copy of the key here. The caller still holds k and changes it
    // below, which would alter the hash of a shared key inside the tables.
    cache().askParamCache(k, true, page);
    // the page re-aims its own key while the transfer is under way
    k->setParam("day", "2");
    k->setParam("extra", "x");

    letGo("getDate");
    ASSERT_TRUE(waitForEvents(1));
    // The event alone is not enough: the transfer must also leave the in-flight table. If its
    // entry followed the caller's key, now day=2 with extra=x, the end of the day=1 transfer could
    // not find it.
    ASSERT_TRUE(waitUntil([] { return DataCacheManager::getInstance().inFlightCount() == 0; }));
    EXPECT_EQ(log->at(0).json["result"]["day"].text(), "1") << "sent with the parameters it had when asked";
    EXPECT_TRUE(cache().askQueue().empty());
    // The reply is filed under what was sent, day=1, so a new key with those values finds it while
    // k, changed since, finds nothing.
    EXPECT_FALSE(cache().readFromMemCache(key("getDate", {{"day", "1"}, {"strStuId", "7"}})).isNull());
    EXPECT_TRUE(cache().readFromMemCache(k).isNull());

    // the changed key is an ask of its own
    cache().askParamCache(k, true, page);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log->at(1).json["result"]["day"].text(), "2");
    EXPECT_EQ(log->at(1).json["result"]["extra"].text(), "x");
    EXPECT_EQ(cache().inFlightCount(), 0u);
}

TEST_F(DataCacheTest, AReplyChangedByOnePageIsUnchangedForTheNext) {
    auto first = std::make_shared<JsonPage>("first", log);
    cache().askParamCache(key("getDate", {{"day", "1"}}), true, first);
    ASSERT_TRUE(waitForEvents(1));
    // Kept as text, because the stored value is shared: a second handle to the same object would
    // change along with it and prove nothing.
    const std::string stored = cache().readFromMemCache(key("getDate", {{"day", "1"}})).toJson();

    // what a careless page might do with its reply: every kind of change in place
    Value reply = log->at(0).json;
    Value result = reply["result"];
    // These calls must leave the shared reply as it was; the comparison with the stored text at
    // the end of the test shows that they did.
    result.set("day", "9");
    result.remove("transfer");
    reply.set("status", "changed");
    reply.set("rows", Value::array());
    reply.clear();
    EXPECT_TRUE(reply.isReadOnly());
    EXPECT_TRUE(result.isReadOnly());

    // a deep copy is the page's own to change
    Value mine = log->at(0).json.deepCopy();
    // Here the change is made inside the nested result, so the deep copy must have made that level
    // writable too. The shallow copy below is changed at its top level only.
    mine["result"].set("day", "9");
    EXPECT_EQ(mine["result"]["day"].text(), "9");
    Value shallow = log->at(0).json.copy();
    shallow.set("status", "mine");
    EXPECT_EQ(shallow["status"].text(), "mine");

    auto next = std::make_shared<JsonPage>("next", log);
    cache().askParamCache(key("getDate", {{"day", "1"}}), true, next);
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ(log->at(1).json.toJson(), stored);
    EXPECT_EQ(log->at(1).json["result"]["day"].text(), "1");
    EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(DataCacheTest, DifferentParametersAreDifferentTransfersAndEntries) {
    auto page = std::make_shared<JsonPage>("p", log);
    cache().askParamCache(key("getDate", {{"day", "1"}}), true, page);
    cache().askParamCache(key("getDate", {{"day", "2"}}), true, page);
    // Holds all the parameters of the first ask plus one more. It must not be answered by the
    // day=1 entry: a key matches on the full set of parameters, so three asks make three transfers
    // and three entries.
    cache().askParamCache(key("getDate", {{"day", "1"}, {"extra", "x"}}), true, page);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(server().requests().size(), 3u);
    EXPECT_EQ(cache().memCoreCache().size(), 3u);
    EXPECT_EQ(cache().readFromMemCache(key("getDate", {{"day", "2"}}))["result"]["day"].text(), "2");
}

TEST_F(DataCacheTest, AFailedTransferTellsEveryWaiterAndStoresNothing) {
    // With hold set, the connection is not dropped until letGo, so all three asks are waiting on
    // the one transfer when it fails.
    server().setFault("jx/getDate", Fault{.dropConnection = true, .hold = true});
    auto withError = std::make_shared<JsonErrorPage>("e", log);
    auto jsonOnly = std::make_shared<JsonPage>("j", log);
    cache().askParamCache(key("getDate", {}), true, withError);
    cache().askParamCache(key("getDate", {}), true, jsonOnly);
    cache().askParamCache(key("getDate", {}), true, withError);
    letGo("getDate");
    // Waits for the transfer to end rather than for a number of events, because the page without
    // an error callback logs nothing here.
    ASSERT_TRUE(waitUntil([] { return DataCacheManager::getInstance().inFlightCount() == 0; }));
    settle();
    // Three waiters give two events: page e asked twice and is told twice, while page j, without
    // an error callback, hears nothing of a transport failure.
    ASSERT_EQ(log->size(), 2u);
    for (const auto& e : *log) {
        EXPECT_EQ(e.page, "e");
        EXPECT_EQ(e.kind, "error");
        EXPECT_EQ(e.text, "transport");
        EXPECT_EQ(e.address, root() + "/jx/getDate");
    }
    EXPECT_TRUE(cache().readFromMemCache(key("getDate", {})).isNull());

    // The next ask sends again.
    server().clearFaults();
    log->clear();
    cache().askParamCache(key("getDate", {}), true, jsonOnly);
    ASSERT_TRUE(waitForEvents(1));
    // The failed transfer counts as the first request. Since nothing was stored for it, the same
    // key goes out a second time.
    EXPECT_EQ(server().requests().size(), 2u);
    EXPECT_EQ(log->at(0).kind, "json");
}

TEST_F(DataCacheTest, NotJsonIsAFailureForTheCache) {
    server().setFault("jx/getDate", Fault{0, false, true, false});
    auto page = std::make_shared<JsonErrorPage>("e", log);
    cache().askParamCache(key("getDate", {}), true, page);
    ASSERT_TRUE(waitForEvents(1));
    // The transfer itself succeeded, so the text is "notjson" and not "transport"; the page still
    // hears it through its error callback.
    EXPECT_EQ(log->at(0).kind, "error");
    EXPECT_EQ(log->at(0).text, "notjson");
    EXPECT_TRUE(cache().memCoreCache().empty());
}

// The exams list reads records under "array", each with the six fields its rows show: only
// such a reply is kept. The service's refusal (an envelope without a result) reaches the page
// as it came; anything else is told as a failure. Whatever was not kept is asked for again.
TEST_F(DataCacheTest, OnlyAReplyHoldingWhatItsPageReadsIsKept) {
    // Kept is delivered and stored. Delivered reaches the page unchanged but is not stored. Told
    // is not stored either: a page with an error callback hears "notjson", one without gets a null
    // value.
    enum Outcome { Kept, Delivered, Told };
    struct Case {
        const char* reply;
        Outcome outcome;
    };
    // An empty array is kept, since it has no record that could lack a field. A record with
    // examdate alone lacks the other five and is refused, as are elements that are not records. A
    // null result counts as no result, so the busy reply is delivered like the one with status
    // alone.
    const Case cases[] = {
        {R"({"status":"200","result":{"array":[]}})", Kept},
        {R"({"status":"200","result":{"array":[{"busno":"K2","examtype":"科目一","examregdate":"2026-12-08",
                                                 "examdate":"2026-12-18","examadr":"考场","begtime":"09:00"}]}})",
         Kept},
        {R"({"status":"200","result":{"array":[{"examdate":"2026-12-18"}]}})", Told},
        {R"({"status":"500","result":null,"error":"busy","errorCode":"500"})", Delivered},
        {R"({"status":"200"})", Delivered},
        {R"({"message":"ok"})", Told},
        {R"([{"examdate":"2026-12-18"}])", Told},
        {R"({"status":"200","result":"garbage"})", Told},
        {R"({"status":"200","result":{"success":"0","message":"no"}})", Told},
        {R"({"status":"200","result":{"array":[1,"a"]}})", Told},
        {R"({"status":"200","result":[{"examdate":"2026-12-18"}]})", Told},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The handler captures its own copy of the text, because it runs later, when the request
        // arrives.
        const std::string body = c.reply;
        server().addReplyAction("jx", "getExamList", [body](const qy::standin::Request&) {
            return qy::standin::Reply::json(Value::fromJson(body));
        });
        // Each case asks with the same key, so a reply kept by the case before would answer this
        // one from memory. The request count must start at zero as well, for the 1 or 2 expected
        // at the end.
        cache().idleAll();
        server().clearRequests();
        log->clear();
        auto page = std::make_shared<JsonErrorPage>("p", log);
        auto jsonOnly = std::make_shared<JsonPage>("j", log);
        cache().askParamCache(key("getExamList", {}), true, page);
        cache().askParamCache(key("getExamList", {}), true, jsonOnly);
        ASSERT_TRUE(waitForEvents(2));
        if (c.outcome == Told) {
            // Events come in asking order, so the first belongs to the page with the error
            // callback and the second to the JSON-only page.
            EXPECT_EQ(log->at(0).kind, "error");
            EXPECT_EQ(log->at(0).text, "notjson");
            EXPECT_EQ(log->at(1).kind, "json");
            EXPECT_TRUE(log->at(1).json.isNull()) << "as a reply that is not JSON to a page without an error callback";
        } else {
            for (const auto& e : *log) EXPECT_EQ(e.json.toJson(), Value::fromJson(body).toJson()) << "delivered as it came";
        }
        EXPECT_EQ(!cache().readFromMemCache(key("getExamList", {})).isNull(), c.outcome == Kept);

        // The next ask is answered from memory only when it was kept; otherwise it asks again.
        cache().askParamCache(key("getExamList", {}), true, page);
        // The log still holds the first two events, so the third is the answer to the repeated
        // ask, whether it came from memory or from a new transfer.
        ASSERT_TRUE(waitForEvents(3));
        settle();
        EXPECT_EQ(server().requests().size(), c.outcome == Kept ? 1u : 2u);
    }
}

TEST_F(DataCacheTest, IdleAllDuringATransferStillDeliversAndStores) {
    hold("getDate");
    auto page = std::make_shared<JsonPage>("p", log);
    cache().askParamCache(key("getDate", {}), true, page);
    // Empties what is stored but leaves the running transfer and its waiters alone; the reply is
    // then stored as usual when it arrives.
    cache().idleAll();
    letGo("getDate");
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_FALSE(cache().readFromMemCache(key("getDate", {})).isNull());

    // idleParam drops that key alone; the next ask sends again.
    cache().askParamCache(key("getBusList", {}), true, page);
    ASSERT_TRUE(waitForEvents(2));
    cache().idleParam(key("getDate", {}));
    EXPECT_TRUE(cache().readFromMemCache(key("getDate", {})).isNull());
    EXPECT_FALSE(cache().readFromMemCache(key("getBusList", {})).isNull());
    cache().askParamCache(key("getDate", {}), true, page);
    ASSERT_TRUE(waitForEvents(3));
    // One request from before idleParam and one after it. The getBusList entry stays, as the check
    // above shows.
    EXPECT_EQ(server().requestsFor("jx/getDate").size(), 2u);
}

TEST_F(DataCacheTest, AnAskFromInsideACallbackIsAnsweredInItsTurn) {
    // After a reply: answered from memory at once, inside the callback.
    auto inner = std::make_shared<JsonPage>("inner", log);
    auto outer = std::make_shared<JsonPage>("outer", log);
    // Asks again for the very key being delivered. The reply has to be stored before the pages are
    // told; in the reverse order this ask would miss it in memory.
    outer->onJson = [&, inner](const Value&) { cache().askParamCache(key("getDate", {}), true, inner); };
    cache().askParamCache(key("getDate", {}), true, outer);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log->at(0).page, "outer");
    EXPECT_EQ(log->at(1).page, "inner");
    EXPECT_EQ(server().requests().size(), 1u);

    // After a failure: the re-ask starts a transfer of its own and is answered later.
    log->clear();
    server().setFault("jx/getBusList", Fault{0, true, false, false});
    auto retrying = std::make_shared<JsonErrorPage>("retry", log);
    int attempts = 0;
    std::weak_ptr<JsonErrorPage> weakRetrying = retrying;  // the page must not own itself
    // Only the first error asks again, so a second failure could not loop. The fault is cleared
    // first so that the new transfer succeeds. The failed transfer must be out of the in-flight
    // table before its pages are told, or this ask could join one that is already over.
    retrying->onError = [&, weakRetrying] {
        if (++attempts == 1) {
            server().clearFaults();
            cache().askParamCache(key("getBusList", {}), true, weakRetrying.lock());
        }
    };
    cache().askParamCache(key("getBusList", {}), true, retrying);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(log->at(0).kind, "error");
    EXPECT_EQ(log->at(1).kind, "json");
    EXPECT_EQ(server().requestsFor("jx/getBusList").size(), 2u);
}

TEST_F(DataCacheTest, AnAskWithoutDelegateStillSendsAndStores) {
    cache().askParamCache(key("getDate", {}), true, nullptr);
    // An ask without a key is dropped: no request goes out for it and its page hears nothing,
    // hence one request and an empty log below.
    cache().askParamCache(nullptr, true, std::make_shared<JsonPage>("p", log));
    // With no page to log the reply, its arrival in memory is the only sign that the transfer is
    // done.
    ASSERT_TRUE(waitUntil([&] { return !cache().readFromMemCache(key("getDate", {})).isNull(); }));
    EXPECT_EQ(server().requests().size(), 1u);
    EXPECT_TRUE(log->empty());
}

TEST_F(DataCacheTest, AllCacheIsThreeTimesTheUtf16LengthOfTheStoredText) {
    EXPECT_EQ(cache().allCache(), 0);
    auto page = std::make_shared<JsonPage>("p", log);
    // The name tells the ways of counting apart: it is 3 code points, 10 bytes in UTF-8 and 4
    // units in UTF-16, because the last character needs a surrogate pair. Wherever the text holds
    // it as it stands, it adds 3 × 4 = 12.
    cache().askParamCache(key("getDate", {{"name", "站点𝄞"}}), true, page);
    cache().askParamCache(key("getBusList", {}), true, page);
    ASSERT_TRUE(waitForEvents(2));
    int32_t expected = 0;
    for (const auto& e : *log) expected += 3 * icu::UnicodeString::fromUTF8(e.json.toJson()).length();
    EXPECT_EQ(cache().allCache(), expected);
    cache().idleAll();
    EXPECT_EQ(cache().allCache(), 0);
}

TEST_F(DataCacheTest, RequestObjectAsksThroughTheCache) {
    auto page = std::make_shared<JsonPage>("p", log);
    auto ask = std::make_shared<qy::JxWebServiceAsk>();
    ask->setAction("getDate");
    ask->setDelegate(page);
    ask->asynAskFromCached(Value::dictionary({{"strStuId", "7"}}));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(log->at(0).address, root() + "/jx/getDate");

    // A second cached ask re-aims the key and keeps the first ask's parameters when given none.
    ask->setAction("getBusList");
    // A none value means "keep the parameters you have", not "send none": the form checked below
    // still holds strStuId=7.
    ask->asynAskFromCached(Value());
    ASSERT_TRUE(waitForEvents(2));
    auto sent = server().requestsFor("jx/getBusList");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form, (qy::standin::Fields{{"strStuId", "7"}}));
    EXPECT_EQ(log->at(1).address, root() + "/jx/getBusList");
    // The first key, kept by the cache, was not changed by the re-aim.
    EXPECT_FALSE(cache().readFromMemCache(key("getDate", {{"strStuId", "7"}})).isNull());

    // Stored: answered inside the call; a delegate without the JSON callback hears nothing.
    ask->setAction("getDate");
    ask->asynAskFromCached(Value::dictionary({{"strStuId", "7"}}));
    // No wait comes before this check: the third event must already be in the log when the call
    // returns.
    ASSERT_EQ(log->size(), 3u);
    auto silent = std::make_shared<SilentPage>("s", log);
    ask->setDelegate(silent);
    ask->asynAskFromCached(Value::dictionary({{"strStuId", "7"}}));
    settle();
    EXPECT_EQ(log->size(), 3u);
    // The two requests are the first getDate and the getBusList; both later getDate asks came from
    // memory, the silent page's included.
    EXPECT_EQ(server().requests().size(), 2u);
}

TEST_F(DataCacheTest, WaitingListsSkipAClosedPageAndStillAnswerTheOthers) {
    hold("getDate");
    auto closed = std::make_shared<JsonPage>("closed", log);
    auto open = std::make_shared<JsonPage>("open", log);
    std::weak_ptr<JsonPage> weak = closed;
    // The page about to close asks first, so its dead entry stands ahead of the open page's in the
    // waiting list and has to be stepped over, not end the delivery.
    cache().askParamCache(key("getDate", {}), true, closed);
    cache().askParamCache(key("getDate", {}), true, open);
    // Drops the last strong reference. Had the cache or the running transfer kept one, the weak
    // pointer would not expire here.
    closed.reset();
    EXPECT_TRUE(weak.expired()) << "a waiting list does not keep its page alive";
    letGo("getDate");
    ASSERT_TRUE(waitForEvents(1));
    settle();
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ(log->at(0).page, "open");
    EXPECT_EQ(server().requests().size(), 1u);
}

}  // namespace
}  // namespace servicetest
