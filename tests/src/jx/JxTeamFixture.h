#pragma once
// The app past its splash with a student logged in to the school (login state filled as the
// school login fills it), the stand-in's team module fresh for every test, and helpers to
// open the school's pages on the one navigation stack.

#include <memory>
#include <ostream>
#include <string>

#include "account/LoginState.h"
#include "tests/harness/LoginSeed.h"
#include "app/AppDelegate.h"
#include "net/DataCacheManager.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Bindings.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TableView.h"
#include "tests/harness/AppTest.h"
#include "ui/ToastView.h"

namespace platform {
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.description(); }
}  // namespace platform

namespace qy::testing {

class JxTeamTest : public AppTest {
protected:
    static constexpr const char* kStudent = "S2024001";

    void SetUp() override {
        AppTest::SetUp();
        platform::setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
        ToastView::me()->hidden();
        standin::installJxTeams(standin());
        resetLoginState();
        logIn("科目二场内训练", "一队");
        beforeLaunch();
        launch();
    }
    // What a test's fixture sets up before the app starts (a device).
    virtual void beforeLaunch() {}
    void TearDown() override {
        resetLoginState();
        AppTest::TearDown();
        standin::installJxTeams(standin());  // tests may replace an action
        platform::setBindingFaultHandler({});
    }

    // The school login record as the login fills it; a none team leaves the student without one.
    static void logIn(const std::string& stage, const platform::Value& team) {
        auto state = platform::Value::dictionary();
        state.set("state", stage);
        auto stuInfo = platform::Value::dictionary();
        stuInfo.set("stuName", "林晓");
        stuInfo.set("teamName", team);
        auto info = platform::Value::dictionary();
        info.set("loginSuccess", "Y");
        info.set("state", state);
        info.set("stuInfo", stuInfo);
        seedSchoolLogin(info, kStudent, standin().webServiceRoot());
    }
    static platform::Value myTeam() { return jxLoginInfo()["stuInfo"]["teamName"]; }

    std::shared_ptr<platform::NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<platform::ViewController> top() const { return nav()->topViewController(); }

    // Pushes a page made by class name over its own interface file, as the more tab does.
    template <class Page>
    std::shared_ptr<Page> open(const std::string& className) {
        auto page = std::dynamic_pointer_cast<Page>(platform::ClassRegistry::shared().createViewController(className));
        if (!page) return nullptr;
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }
    // Waits until every request out has been answered and its reply handled.
    bool settleReplies(double seconds = 10.0) {
        bool done = waitFor([] {
            return platform::HttpClient::shared().activeTransfers() == 0 && platform::HttpClient::shared().queuedTransfers() == 0 &&
                   DataCacheManager::getInstance().inFlightCount() == 0;
        }, seconds);
        driver().runUntilIdle();
        return done;
    }


    // Replaces an action's whole reply body (restored after the test).
    static void answer(const std::string& action, const std::string& body) {
        standin().addReplyAction("jx", action, [body](const standin::Request&) {
            standin::Reply reply;
            reply.body = body;
            return reply;
        });
    }
};

}  // namespace qy::testing
