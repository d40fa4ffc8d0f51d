#pragma once
// Pages that record what the service layer tells them, and a fixture with the stand-in on a
// free loopback port and the web-service root aimed at it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/DataCacheManager.h"
#include "net/HttpServiceDelegate.h"
#include "net/ReplyRoute.h"
#include "net/ServiceActions.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Value.h"
#include "standin/StandinServer.h"
#include "tests/harness/AppTest.h"

namespace servicetest {

using platform::Value;

struct Event {
    std::string page;
    std::string kind;  // "json", "error", "text", "data"
    std::string address;
    Value json;        // json: the reply (none for a reply that is not JSON)
    std::string text;  // text: the reply; error: the kind of error
    size_t size = 0;   // data: byte count
};

using EventLog = std::shared_ptr<std::vector<Event>>;
inline EventLog newLog() { return std::make_shared<std::vector<Event>>(); }

// A page with some of the four callbacks; the log outlives it.
class RecordingPage : public virtual qy::HttpServiceDelegate {
public:
    RecordingPage(std::string name, EventLog log) : m_name(std::move(name)), m_log(std::move(log)) {}
    void record(Event e) {
        e.page = m_name;
        m_log->push_back(std::move(e));
    }
    std::string m_name;
    EventLog m_log;
};

class JsonPage : public RecordingPage, public qy::HttpServiceJsonDelegate {
public:
    using RecordingPage::RecordingPage;
    void requestJsonFinished(const Value& json, const std::string& address) override {
        record({"", "json", address, json, "", 0});
        if (onJson) onJson(json);
    }
    std::function<void(const Value&)> onJson;
};

class JsonErrorPage : public JsonPage, public qy::HttpServiceErrorDelegate {
public:
    using JsonPage::JsonPage;
    void requestError(const qy::ServiceError& error, const std::string& address) override {
        record({"", "error", address, {}, error.kind == qy::ServiceError::Kind::NotJson ? "notjson" : "transport", 0});
        if (onError) onError();
    }
    std::function<void()> onError;
};

class DataJsonPage : public JsonPage, public qy::HttpServiceDataDelegate {
public:
    using JsonPage::JsonPage;
    void requestDataFinished(const platform::Bytes& data, const std::string& address) override {
        record({"", "data", address, {}, std::string(data.begin(), data.end()), data.size()});
    }
};

class TextAllPage : public JsonErrorPage, public qy::HttpServiceTextDelegate, public qy::HttpServiceDataDelegate {
public:
    using JsonErrorPage::JsonErrorPage;
    void requestTextFinished(const std::string& text, const std::string& address) override {
        record({"", "text", address, {}, text, 0});
    }
    void requestDataFinished(const platform::Bytes& data, const std::string& address) override {
        record({"", "data", address, {}, {}, data.size()});
    }
};

class SilentPage : public RecordingPage {
public:
    using RecordingPage::RecordingPage;
};

// The app test fixture (temporary home, virtual clock, the stand-in with every address aimed
// at it) plus echo actions of every module; a test ends only when no cached transfer is
// left in flight.
class ServiceLayerTest : public qy::testing::AppTest {
protected:
    static qy::standin::StandinServer& server() { return standin(); }

    void SetUp() override {
        AppTest::SetUp();
        installEchoActions();
        // The made-up actions these tests post to stand for any action; the app's own must be
        // declared as always.
        qy::ServiceActions::setUndeclaredHandler([](const std::string& address, const std::string& use) {
            const std::string action = qy::replyRouteOf(address).action;
            if (action == "echo") return;
            ADD_FAILURE() << "undeclared service action (" << use << "): " << address;
        });
        log = newLog();
    }

    void TearDown() override {
        waitUntil([] { return qy::DataCacheManager::getInstance().inFlightCount() == 0; });
        AppTest::TearDown();
    }

    // An echo of the form with a count of transfers, so a test sees which transfer answered.
    static void installEchoActions() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        for (const char* module : {"bus", "jx", "wszf", "zcsys", "common"}) {
            for (const char* action : {"echo", "getDate", "searchSSR", "getBusList", "leftTic", "getDestNames",
                                       "getZCSort", "pingJ", "getOrderList"}) {
                server().addAction(module, action, [](const qy::standin::Request& r) {
                    static std::atomic<int> transfers{0};
                    Value result = Value::dictionary();
                    for (const auto& [k, v] : r.form) result.set(k, v);
                    result.set("transfer", ++transfers);
                    // an empty list where a list page reads one, so the cache keeps it
                    result.set("array", Value::array());
                    return result;
                });
            }
        }
    }

    static bool waitUntil(const std::function<bool()>& pred, double seconds = 10) {
        return platform::RunLoop::main().runUntil(pred, seconds);
    }
    bool waitForEvents(size_t n) {
        return waitUntil([&] { return log->size() >= n; });
    }
    // Runs the loop until every reply to what was sent so far has been handled, for checking
    // that nothing more arrives.
    void settle() { EXPECT_TRUE(waitForQuiet()) << "transfers still under way"; }

    static std::string root() { return platform::Settings::shared().webServiceBaseUrl(); }
    static std::string rootPath() { return "/KovaltWebService/"; }

    EventLog log;
};

}  // namespace servicetest
