/*
 * Puts pages into windows, navigation stacks and tab controllers and checks where they lie, what
 * their alerts say, where going back leads and what a memory warning clears. Page has a view of
 * fixed height and notes whether it was asked for a state bar view, so both resizing and
 * version-dependent behaviour can be seen. Device profile, application and reply cache are shared
 * objects, so the order of setting them, building pages and checking matters. Steps that are
 * animated need the main run loop advanced before their result is checked.
 */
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
    bool askedForStateBar = false;
    std::shared_ptr<View> flexHeight, fixedBottom, flexBottom, both;
    // The view is 568 high on every device, so fitting it into a smaller content area makes the
    // autoresizing masks act on subviews that start with equal frames.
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
    std::shared_ptr<View> getStateBarView() override {
        askedForStateBar = true;
        return nullptr;
    }
};

class PageBaseTest : public qy::testing::AppTest {};

// A page lies in the content area its navigation or tab controller gives it, on every system:
// below the status and navigation bars, above a tab bar; its views follow their autoresizing
// and nothing of the page shifts itself.
TEST_F(PageBaseTest, PagesLieInTheContentAreaOnEverySystem) {
    struct Case { std::string version; double height; bool asked; };
    const Case cases[] = {{"6.1", 480, false}, {"6.1", 568, false}, {"7.1", 480, true}, {"7.1", 568, true}, {"8.4", 568, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " " + std::to_string(int(c.height)));
        // The profile and the status bar style outlast a round, and a 7.1 round leaves
        // LightContent behind; both are set before the page exists so that the results come from
        // this round alone.
        auto d = DeviceProfile::current();
        d.systemVersion = c.version;
        d.screenHeight = c.height;
        DeviceProfile::setCurrent(d);
        Application::shared().setStatusBarStyle(StatusBarStyle::Default);
        auto window = std::make_shared<Window>(Rect(0, 0, 320, c.height));
        auto root = std::make_shared<Page>();
        auto nav = std::make_shared<NavigationController>();
        nav->setViewControllers({root}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();

        // 64 is the 20 of the status bar plus 44 of the navigation bar, which leaves 416 of 480 or
        // 504 of 568.
        const double area = c.height - 64;  // the page's view was 568 high before
        EXPECT_EQ(root->view()->convertRectToView(root->view()->bounds(), nullptr), Rect(0, 64, 320, area));
        // Flexible height takes the whole loss: at 480 the page shrinks by 568 - 416 = 152 and
        // this view from 200 to 48; at 568 the loss is 64 and the view ends at 136.
        EXPECT_EQ(root->flexHeight->frame(), Rect(10, 100, 100, 200 - (568 - area)));
        EXPECT_EQ(root->fixedBottom->frame(), Rect(10, 100, 100, 200));
        EXPECT_EQ(root->flexBottom->frame(), Rect(10, 100, 100, 200));
        EXPECT_EQ(root->askedForStateBar, c.asked);
        EXPECT_EQ(Application::shared().statusBarStyle(), c.asked ? StatusBarStyle::LightContent : StatusBarStyle::Default);
        EXPECT_EQ(root->view()->backgroundColor(), Color::white());
        EXPECT_TRUE(root->toolBar());

        // a tab page: below the navigation bar, above the tab bar
        auto tabs = std::make_shared<TabBarController>();
        auto tabPage = std::make_shared<Page>();
        tabs->setViewControllers({tabPage});
        nav->pushViewController(tabs, false);
        // The tab bar takes 49 more from the bottom, leaving 367 or 455; the top stays at 64.
        EXPECT_EQ(tabPage->view()->convertRectToView(tabPage->view()->bounds(), nullptr), Rect(0, 64, 320, area - 49));

        // without the navigation bar, below the status bar alone
        nav->setNavigationBarHidden(true);
        EXPECT_EQ(tabs->view()->convertRectToView(tabs->view()->bounds(), nullptr), Rect(0, 20, 320, c.height - 20));
        Window::resetKeyWindow();
    }
}

TEST_F(PageBaseTest, AlertTitleFallsBackAndShowsTheMessageText) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    struct Case { std::string title; Value message; std::string shownTitle, shownText; };
    // An empty title falls back to "提示", and a message that is a number is shown as its text.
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
        // Lets the dismissal finish, since the next round expects exactly one visible alert.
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

    // Called by hand in the tab bar's place; from here on the tab page knows its tab controller
    // and can push and go back.
    tabPage->onSelected(tabs);
    EXPECT_EQ(tabPage->tabBarController(), tabs);
    tabPage->pushViewController(next);
    RunLoop::main().advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    next->back();
    RunLoop::main().advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // The tab page is not itself on the outer stack, so its back takes away the tab controller
    // that holds it and leaves only root.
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
    auto key = DataAskKey::initWithAction("bus/stationsRPById", standin().webServiceRoot());
    ASSERT_TRUE(key);
    auto r = std::make_shared<Recorder>();
    DataCacheManager::getInstance().askParamCache(key, true, r);
    ASSERT_TRUE(waitFor([&] { return r->replies == 1; }));
    DataCacheManager::getInstance().askParamCache(key, true, r);
    EXPECT_EQ(r->replies, 2);  // from memory
    size_t sent = standin().requestCount();

    auto page = std::make_shared<Page>();
    page->view();
    // This page never asked for anything; the warning empties the cache shared by all pages, not
    // something of the page's own.
    page->didReceiveMemoryWarning();
    DataCacheManager::getInstance().askParamCache(key, true, r);
    // The ask that was answered from memory above now has to reach the server, one request more
    // than were counted before the warning.
    EXPECT_TRUE(waitForRequests("", sent + 1));
}

}  // namespace
