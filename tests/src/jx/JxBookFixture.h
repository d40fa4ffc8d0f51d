#pragma once
// A student logged in to the school that runs shuttle buses (state set as the school login
// leaves it), the calendar at a fixed morning, and the driving-school pages in a module tab
// bar on the one navigation stack.

#include <memory>
#include <string>
#include <vector>

#include "account/LoginState.h"
#include "tests/harness/LoginSeed.h"
#include "jx/JxYyComViewController.h"
#include "net/DataCacheManager.h"
#include "platform/core/CalendarClock.h"
#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "tests/src/account/AccountFixture.h"
#include "ui/BaseTabViewController.h"

namespace qy::testing {

// The module tab bar's switch handling: the chosen page learns its tab bar and gives its title.
class TestTabBar : public platform::TabBarController, public platform::TabBarControllerDidSelect {
public:
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override {
        if (auto page = std::dynamic_pointer_cast<BaseTabViewController>(vc))
            page->onSelected(std::static_pointer_cast<platform::TabBarController>(tbc.shared_from_this()));
        if (vc) setTitle(vc->title());
    }
};

class JxBookTest : public AccountTest {
protected:
    static constexpr const char* kStudent = "S2024002";

    void SetUp() override {
        AccountTest::SetUp();
        platform::setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
        platform::CalendarClock::shared().setNow(*platform::CalendarClock::fromLocal(2026, 3, 10, 9, 30));
        logIn("场内训练");
    }
    void TearDown() override {
        setJxStoreList(platform::Value());
        platform::CalendarClock::shared().useRealTime();
        AccountTest::TearDown();
        platform::setBindingFaultHandler({});
    }

    void logIn(const std::string& stage, platform::Value scId = "1") {
        auto info = platform::Value::fromJson(R"({"loginSuccess":"Y","state":{"state":""},
            "stuInfo":{"stuName":"王一帆","carType":"C1","teamName":"一队","allTime":"40","inTime":"10",
            "outTime":"0","roleTime":"8","hpTime":"2","safeATime":"2"}})");
        auto state = info["state"];
        state.set("state", stage);
        seedSchoolLogin(info, kStudent, standin().baseUrl() + "/jxws/qingyu");
        auto school = platform::Value::dictionary();
        school.set("scId", scId);
        school.set("schoolName", "晴屿驾校");
        school.set("wsUrl", jxServiceUrl());
        auto store = platform::Value::dictionary();
        store.set("user", kStudent);
        store.set("JxFlag", school);
        store.set("autoLogin", "YES");
        setJxStoreList(store);
    }

    // The pages in a tab bar pushed on the stack, the first one chosen.
    std::shared_ptr<TestTabBar> openTabs(std::vector<std::shared_ptr<platform::ViewController>> pages) {
        auto tabs = std::make_shared<TestTabBar>();
        tabs->setViewControllers(std::move(pages));
        tabs->setDelegate(std::weak_ptr<platform::TabBarControllerDelegate>(tabs));
        nav()->pushViewController(tabs, true);
        driver().advance(1.0);
        tabs->tabBarControllerDidSelect(*tabs, tabs->viewControllers().front());
        return tabs;
    }
    template <class Page>
    std::shared_ptr<Page> openTab() {
        auto page = std::dynamic_pointer_cast<Page>(
            platform::ClassRegistry::shared().createViewController(Page::staticClassName()));
        openTabs({page});
        return page;
    }

    // "yyyy-MM-dd" of the fixed today plus days.
    static std::string day(int offset) {
        return platform::CalendarClock::formatLocal(*platform::CalendarClock::fromLocal(2026, 3, 10 + offset, 12), "%Y-%m-%d");
    }
    // The form fields of the last request for an action.
    platform::Value lastForm(const std::string& action) {
        auto requests = standin().requestsFor(action);
        auto form = platform::Value::dictionary();
        if (requests.empty()) return platform::Value();
        for (const auto& [k, v] : requests.back().form) form.set(k, v);
        return form;
    }
    size_t count(const std::string& action) { return standin().requestsFor(action).size(); }
    // Lets every reply to what was sent arrive and be handled, and the clock move on a little
    // (an ask that sends on a timer is sent, and answered, too).
    void pump() {
        EXPECT_TRUE(waitForQuiet());
        driver().advance(0.1);
        EXPECT_TRUE(waitForQuiet());
    }
    std::shared_ptr<JxYyComViewController> topConfirm() const {
        return std::dynamic_pointer_cast<JxYyComViewController>(top());
    }
};

}  // namespace qy::testing
