// Request objects over real HTTP against the stand-in: the exact addresses and forms sent,
// and what the page is told.

#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "net/BusWebServiceAsk.h"
#include "net/GetBusListAsk.h"
#include "net/GetDestNameAsk.h"
#include "net/HttpService.h"
#include "net/DataCacheManager.h"
#include "net/JxWebServiceAsk.h"
#include "net/LeftTicAsk.h"
#include "net/NewLoginServiceAsk.h"
#include "net/RentWebServiceAsk.h"
#include "net/TicketWebServiceAsk.h"

namespace servicetest {
namespace {

using qy::standin::Fault;
using qy::standin::Fields;

class WebServiceAskTest : public ServiceLayerTest {};

TEST_F(WebServiceAskTest, ModuleClassesPostToRootSlashModuleSlashAction) {
    struct Case {
        std::function<std::shared_ptr<qy::WebServiceAsk>()> make;
        const char* action;  // set after init, or "" for the preset one
        const char* path;    // after the root
    } cases[] = {
        {[] { return std::make_shared<qy::BusWebServiceAsk>(); }, "pingJ", "/bus/pingJ"},
        {[] { return std::make_shared<qy::JxWebServiceAsk>(); }, "getDate", "/jx/getDate"},
        {[] { return std::make_shared<qy::GetBusListAsk>(); }, "", "/jx/getBusList"},
        {[] { return std::make_shared<qy::TicketWebServiceAsk>(); }, "getOrderList", "/wszf/getOrderList"},
        {[] { return std::make_shared<qy::LeftTicAsk>(); }, "", "/wszf/leftTic"},
        {[] { return std::make_shared<qy::GetDestNameAsk>(); }, "", "/wszf/getDestNames"},
        {[] { return std::make_shared<qy::RentWebServiceAsk>(); }, "getZCSort", "/zcsys/getZCSort"},
        {[] { return std::make_shared<qy::NewLoginServiceAsk>(); }, "echo", "/common/echo"},
    };
    auto page = std::make_shared<JsonPage>("page", log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log->clear();
        server().clearRequests();
        auto ask = c.make();
        EXPECT_EQ(ask->webServiceDomain(), root());
        if (*c.action) ask->setAction(c.action);
        ask->setDelegate(page);
        ask->asynAsk(Value::dictionary({{"k", "v"}}));
        ASSERT_TRUE(waitForEvents(1));
        auto sent = server().requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].target, rootPath() + c.path);
        EXPECT_EQ(log->at(0).address, root() + c.path);
        EXPECT_EQ(log->at(0).json["result"]["k"].text(), "v");
    }
}

TEST_F(WebServiceAskTest, FormCarriesEveryFieldAsTextAndAnEmptyAskIsStillAPost) {
    auto page = std::make_shared<JsonPage>("page", log);
    auto ask = std::make_shared<qy::JxWebServiceAsk>();
    ask->setAction("echo");
    ask->setDelegate(page);
    Value form = Value::dictionary();
    form.set("strStuId", "学员 7&x=1");
    form.set("count", 3);
    form.set("flag", true);
    ask->asynAsk(form);
    ask->asynAsk(Value());
    ASSERT_TRUE(waitForEvents(2));

    auto sent = server().requests();
    ASSERT_EQ(sent.size(), 2u);
    // Replies may come back in either order; requests are told apart by their forms.
    const auto& full = sent[0].form.empty() ? sent[1] : sent[0];
    const auto& empty = sent[0].form.empty() ? sent[0] : sent[1];
    EXPECT_EQ(full.form, (Fields{{"strStuId", "学员 7&x=1"}, {"count", "3"}, {"flag", "1"}}));
    EXPECT_EQ(empty.method, "POST");
    EXPECT_TRUE(empty.form.empty());
    EXPECT_TRUE(empty.body.empty());
}

TEST_F(WebServiceAskTest, AClosedPageGetsNothingAndIsNotKeptAlive) {
    auto page = std::make_shared<JsonPage>("closed", log);
    std::weak_ptr<JsonPage> weak = page;
    auto ask = std::make_shared<qy::JxWebServiceAsk>();
    ask->setAction("getDate");
    ask->setDelegate(page);
    ask->asynAsk(Value());
    page.reset();  // the page is closed while its request is out
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(waitForRequests("jx/getDate", 1));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_TRUE(log->empty());
}

TEST_F(WebServiceAskTest, CancelForgetsTheDelegateForLaterAsksOnly) {
    auto page = std::make_shared<JsonPage>("page", log);
    auto ask = std::make_shared<qy::JxWebServiceAsk>();
    ask->setAction("getDate");
    ask->setDelegate(page);
    ask->asynAsk(Value());
    ask->cancel();
    ask->asynAsk(Value());
    // the transfers move while the main loop runs
    ASSERT_TRUE(waitUntil([] { return server().requestCount() >= 2; }));
    ASSERT_TRUE(waitForEvents(1));
    settle();
    EXPECT_EQ(log->size(), 1u);
}

TEST_F(WebServiceAskTest, RepliesAreJudgedByTheirTextNotTheirStatus) {
    struct Case {
        const char* what;
        Fault fault;
        bool errorCallback;
        const char* kind;  // the one event, or "" for none
        const char* detail;
    } cases[] = {
        {"HTTP 500 with a JSON body is a reply", Fault{0, false, false, true}, true, "json", ""},
        {"not JSON, with an error callback", Fault{0, false, true, false}, true, "error", "notjson"},
        {"not JSON, without one", Fault{0, false, true, false}, false, "json", "null"},
        {"dropped connection, with an error callback", Fault{0, true, false, false}, true, "error", "transport"},
        {"dropped connection, without one", Fault{0, true, false, false}, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        server().clearFaults();
        server().setFault("jx/getDate", c.fault);
        std::shared_ptr<JsonPage> page = c.errorCallback ? std::make_shared<JsonErrorPage>("p", log)
                                                         : std::make_shared<JsonPage>("p", log);
        auto ask = std::make_shared<qy::JxWebServiceAsk>();
        ask->setAction("getDate");
        ask->setDelegate(page);
        ask->asynAsk(Value());
        ASSERT_TRUE(waitForQuiet());
        if (!*c.kind) {
            EXPECT_TRUE(log->empty());
            continue;
        }
        ASSERT_EQ(log->size(), 1u);
        EXPECT_EQ(log->at(0).kind, c.kind);
        EXPECT_EQ(log->at(0).address, root() + "/jx/getDate");
        if (std::string(c.kind) == "error") {
            EXPECT_EQ(log->at(0).text, c.detail);
        } else if (*c.detail) {
            EXPECT_EQ(log->at(0).json.toJson(), c.detail);
        } else {
            EXPECT_TRUE(log->at(0).json.has("result"));
        }
    }
}

TEST_F(WebServiceAskTest, AnAddressTheClientCannotUseIsATransportError) {
    auto page = std::make_shared<JsonErrorPage>("p", log);
    qy::HttpService().asyncPostService("http://127.0.0.1:1/KovaltWebService//jx/getDate", Value(), page);
    // no action either: reported as undeclared, and still told as a failure
    std::vector<std::string> undeclared;
    auto previous = qy::ServiceActions::setUndeclaredHandler(
        [&](const std::string& address, const std::string&) { undeclared.push_back(address); });
    qy::HttpService().asyncPostService("not an address", Value(), page);
    qy::ServiceActions::setUndeclaredHandler(std::move(previous));
    EXPECT_EQ(undeclared, std::vector<std::string>{"not an address"});
    ASSERT_TRUE(waitForEvents(2));
    for (const auto& e : *log) {
        EXPECT_EQ(e.kind, "error");
        EXPECT_EQ(e.text, "transport");
    }
}

// A sender nobody else holds rides with its post: kept until the outcome is told, answered
// or failed, then let go. An ask that held itself instead would outlive an app that ended
// with its event still out.
TEST_F(WebServiceAskTest, AKeepingPostHoldsItsSenderUntilTheOutcomeIsTold) {
    const struct {
        const char* what;
        std::string url;
        const char* kind;
    } cases[] = {
        {"answered", root() + "/jx/getDate", "json"},
        {"failed", "http://127.0.0.1:1/KovaltWebService//jx/getDate", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log = newLog();
        auto page = std::make_shared<JsonErrorPage>("p", log);
        auto sender = std::make_shared<int>(0);
        std::weak_ptr<int> weak = sender;
        qy::HttpService().asyncPostServiceKeeping(c.url, Value(), page, std::move(sender));
        EXPECT_FALSE(weak.expired());
        ASSERT_TRUE(waitForEvents(1));
        EXPECT_EQ(log->at(0).kind, c.kind);
        EXPECT_TRUE(weak.expired());
    }
}

}  // namespace
}  // namespace servicetest
