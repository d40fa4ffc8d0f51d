#include <gtest/gtest.h>

#include "net/DataAskKey.h"
#include "net/DataCacheManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TabBarController.h"
#include "platform/view/Window.h"
#include "tests/harness/AppTest.h"
#include "ui/BaseTabViewController.h"
#include "ui/BaseViewController.h"

using namespace platform;
using namespace qy;

namespace {

class Page : public BaseViewController {
public:
    double offsetToUse = 64.0;
    bool askedForStateBar = false;
    std::shared_ptr<View> flexHeight, fixedBottom, flexBottom, both;
    void loadView() override {
        setView(std::make_shared<View>(Rect(0, 0, 320, 568)));
        auto add = [&](unsigned mask) {
            auto v = std::make_shared<View>(Rect(10, 100, 100, 200));
            v->setAutoresizingMask(mask);
            view()->addSubview(v);
            return v;
        };
        flexHeight = add(FlexibleHeight);
        fixedBottom = add(AutoresizingNone);
        flexBottom = add(FlexibleBottomMargin);
        both = add(FlexibleHeight | FlexibleBottomMargin);
    }
    double viewOffset() override { return offsetToUse; }
    std::shared_ptr<View> getStateBarView() override {
        askedForStateBar = true;
        return nullptr;
    }
};

class PageBaseTest : public qy::testing::AppTest {
protected:
    void setVersion(const std::string& v) {
        auto d = DeviceProfile::current();
        d.systemVersion = v;
        DeviceProfile::setCurrent(d);
    }
};

TEST_F(PageBaseTest, LayoutShiftFollowsAutoresizingFromVersion7) {
    struct Case { std::string version; double offset; Rect flexHeight, fixedBottom, flexBottom, both; bool asked; };
    const Rect orig(10, 100, 100, 200);
    const Case cases[] = {
        {"6.1", 64, orig, orig, orig, orig, false},
        {"7.0", 64, Rect(10, 164, 100, 136), orig, Rect(10, 164, 100, 200), Rect(10, 164, 100, 136), true},
        {"8.4", 0, orig, orig, orig, orig, true},
    };
    for (const auto& c : cases) {
        setVersion(c.version);
        Application::shared().setStatusBarStyle(StatusBarStyle::Default);
        auto page = std::make_shared<Page>();
        page->offsetToUse = c.offset;
        page->view();
        SCOPED_TRACE(c.version);
        EXPECT_EQ(page->flexHeight->frame(), c.flexHeight);
        EXPECT_EQ(page->fixedBottom->frame(), c.fixedBottom);
        EXPECT_EQ(page->flexBottom->frame(), c.flexBottom);
        EXPECT_EQ(page->both->frame(), c.both);
        EXPECT_EQ(page->askedForStateBar, c.asked);
        EXPECT_EQ(Application::shared().statusBarStyle(), c.asked ? StatusBarStyle::LightContent : StatusBarStyle::Default);
        EXPECT_EQ(page->view()->backgroundColor(), Color::white());
        EXPECT_TRUE(page->toolBar());
    }
}

TEST_F(PageBaseTest, OffsetShrinksMovesOrKeeps) {
    auto page = std::make_shared<Page>();
    page->offsetToUse = 0;
    page->view();
    page->offset(48);
    EXPECT_EQ(page->flexHeight->frame(), Rect(10, 100, 100, 152));
    EXPECT_EQ(page->fixedBottom->frame(), Rect(10, 52, 100, 200));
    EXPECT_EQ(page->flexBottom->frame(), Rect(10, 100, 100, 200));

    setVersion("6.0");
    auto old = std::make_shared<Page>();
    old->view();
    old->offset(48);
    EXPECT_EQ(old->fixedBottom->frame(), Rect(10, 100, 100, 200));
}

TEST_F(PageBaseTest, AlertTitleFallsBackAndShowsTheMessageText) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    struct Case { std::string title; Value message; std::string shownTitle, shownText; };
    for (const auto& c : {Case{"", Value("网络错误"), "提示", "网络错误"}, Case{"我的预约", Value(42), "我的预约", "42"}}) {
        auto page = std::make_shared<Page>();
        page->setTitle(c.title);
        page->alertShow(c.message);
        auto alerts = AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), c.shownTitle);
        EXPECT_EQ(alerts[0]->message(), c.shownText);
        ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
        alerts[0]->tapButton(0);
        RunLoop::main().advance(1);
    }
}

TEST_F(PageBaseTest, BackPopsOnePageAndTabBackLeavesTheSection) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto root = std::make_shared<Page>();
    auto nav = std::make_shared<NavigationController>();
    nav->setViewControllers({root}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    auto tabs = std::make_shared<TabBarController>();
    auto tabPage = std::make_shared<BaseTabViewController>();
    tabs->setViewControllers({tabPage});
    nav->pushViewController(tabs, false);
    auto next = std::make_shared<Page>();

    // not selected by a tab bar yet: nothing happens
    tabPage->pushViewController(next);
    tabPage->back(nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    tabPage->onSelected(tabs);
    EXPECT_EQ(tabPage->tabBarController(), tabs);
    tabPage->pushViewController(next);
    RunLoop::main().advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    next->back();
    RunLoop::main().advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    tabPage->back(nullptr);
    RunLoop::main().advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

class Recorder : public HttpServiceJsonDelegate {
public:
    int replies = 0;
    void requestJsonFinished(const Value&, const std::string&) override { ++replies; }
};

TEST_F(PageBaseTest, MemoryWarningEmptiesTheReplyCache) {
    auto key = DataAskKey::initWithAction("bus/getStations", standin().webServiceRoot());
    ASSERT_TRUE(key);
    auto r = std::make_shared<Recorder>();
    DataCacheManager::getInstance().askParamCache(key, true, r);
    ASSERT_TRUE(waitFor([&] { return r->replies == 1; }));
    DataCacheManager::getInstance().askParamCache(key, true, r);
    EXPECT_EQ(r->replies, 2);  // from memory
    size_t sent = standin().requestCount();

    auto page = std::make_shared<Page>();
    page->view();
    page->didReceiveMemoryWarning();
    DataCacheManager::getInstance().askParamCache(key, true, r);
    EXPECT_TRUE(waitForRequests("", sent + 1));
}

}  // namespace
