#pragma once
// The app started past its splash, logged out of everything, with the driving-school entry
// one push away: helpers to open the intro and login pages, log in to a sample school and
// read what a person sees.

#include <memory>
#include <ostream>
#include <string>

#include "account/LoginState.h"
#include "app/AppDelegate.h"
#include "jx/JXLogin.h"
#include "jx/LoginViewController.h"
#include "jx/StoreListHelper.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Bindings.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "tests/harness/AppTest.h"
#include "tests/harness/LoginSeed.h"
#include "ui/BaseTabViewController.h"
#include "ui/ToastView.h"

namespace platform {
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.description(); }
}  // namespace platform

namespace qy::testing {

// Stands in for a tab page of the section that another part of the app supplies, when that
// page is not linked in: it records that it was shown.
class StubTabPage : public BaseTabViewController {
public:
    explicit StubTabPage(std::string name) : m_name(std::move(name)) { setTitle(m_name); }
    std::string className() const override { return m_name; }

private:
    std::string m_name;
};

class JxTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Tests may replace a jx action; every test starts with the module as it is.
        standin::installJx(standin());
        platform::setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
        registerMissingPages();
        ToastView::me()->hidden();
        resetLoginState();
        beforeLaunch();
        if (HasFatalFailure()) return;
        launch();
    }
    // What a test's fixture sets up before the app starts (a device, a stored record).
    virtual void beforeLaunch() {}
    void TearDown() override {
        resetLoginState();
        AppTest::TearDown();
        platform::setBindingFaultHandler({});
    }

    static void registerMissingPages() {
        auto& registry = platform::ClassRegistry::shared();
        for (const char* name : {"MyInfoViewController", "JxYyViewController", "JxYyQueryViewController",
                                 "JxJlPjViewController", "ChooseTeamViewController", "JxExamListController",
                                 "CostViewController", "JxBcViewController"}) {
            if (registry.hasClass(name)) continue;
            std::string n = name;
            registry.registerViewController(n, [n](const std::string&) { return std::make_shared<StubTabPage>(n); });
        }
    }

    std::shared_ptr<platform::NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<platform::ViewController> top() const { return nav()->topViewController(); }
    template <class Page>
    std::shared_ptr<Page> topAs() const {
        return std::dynamic_pointer_cast<Page>(top());
    }

    // Pushes a page made by class name and lets the push finish.
    std::shared_ptr<platform::ViewController> open(const std::string& className) {
        auto page = platform::ClassRegistry::shared().createViewController(className);
        if (!page) return nullptr;
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // Waits until no transfer is out, then runs what their replies queued on the loop.
    void settleNetwork() {
        waitForQuiet();
        driver().runUntilIdle();
        driver().advance(0.5);
    }

    // The login page, opened as the intro page opens it, with the school list answered.
    std::shared_ptr<LoginViewController> openLogin() {
        auto page = std::dynamic_pointer_cast<LoginViewController>(open("LoginViewController"));
        settleNetwork();
        return page;
    }

    // Types into the form and taps the login button; waits for the outcome.
    void fillAndLogin(const std::shared_ptr<LoginViewController>& page, const std::string& user,
                      const std::string& password) {
        page->loginCell()->user()->setText(user);
        page->loginCell()->password()->setText(password);
        ASSERT_TRUE(driver().tap("登录")) << screen();
        settleNetwork();
    }

    // The school of the sample list by position (0 晴屿 "1", 1 东湾 2, 2 北岭 without address).
    platform::Value school(size_t i) const {
        platform::Value list = standin().expand(standin().data("jx")["schools"]);
        return list[i];
    }

    static std::string storePath() { return StoreListHelper::plistPath("store"); }
    // What the store file holds on disk once pending saves are written.
    static platform::Value storeFile() {
        platform::SaveQueue::shared().flush();
        return platform::PropertyList::readDictionary(storePath());
    }
    static std::optional<std::string> storedPassword() {
        return platform::CredentialStore::read(StoreListHelper::kPasswordService, StoreListHelper::kPasswordAccount);
    }

};

}  // namespace qy::testing
