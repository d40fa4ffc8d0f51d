// Navigation and tab bar controllers, presentation, the window's root and the application.

#include <gmock/gmock.h>

#include "platform/core/DeviceProfile.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Button.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;
using viewctl::joined;
using viewctl::LoggingPage;

namespace {

// Drives navigation stacks, tab bars, presentation and the shared application object, and checks
// them through the log of appearance calls, the driver's text screen and the controllers' own
// answers. Pages log once their stack or tab bar is on the window, so a test usually installs a
// root, clears the log, takes one step and compares the joined entries. The tab tests reuse this
// fixture for its pages and log. The application tests need no window and reset the shared object
// around their work.
class NavigationTest : public viewctl::ViewCtlTest {
protected:
    // Gives each page the same log, so entries of several pages fall into one sequence and their
    // relative order can be compared. The name is both the prefix in the log and the title shown
    // in bars.
    std::shared_ptr<LoggingPage> page(const std::string& name) { return std::make_shared<LoggingPage>(name, log); }
    // Cleared in place and not replaced, since pages already made hold this same vector.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

TEST_F(NavigationTest, PushAndPopRunTheAppearanceCallsInThePlatformsOrder) {
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    // Building the stack logs nothing; putting it on the window loads and shows the root page.
    window->setRootViewController(nav);
    EXPECT_EQ(joined(*log), "A:load A:willAppear A:didAppear");

    log->clear();
    auto b = page("B");
    nav->pushViewController(b, true);
    // the view loads during the push; then incoming will, outgoing will, outgoing did, incoming did
    EXPECT_EQ(joined(*log), "B:load B:willAppear A:willDisappear A:didDisappear B:didAppear");
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());

    log->clear();
    // The order mirrors the push with the roles exchanged. There is no second "A:load", because
    // A's view stayed loaded while it was covered.
    auto popped = nav->popViewController(false);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(joined(*log), "A:willAppear B:willDisappear B:didDisappear A:didAppear");
    EXPECT_EQ(b->navigationController(), nullptr) << "a popped page is no longer in the stack";
    EXPECT_EQ(nav->popViewController(true), nullptr) << "the root is never popped";
}

TEST_F(NavigationTest, PopToRootSkipsThePagesInBetween) {
    auto a = page("A"), b = page("B"), c = page("C");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log->clear();

    auto popped = nav->popToRootViewController(true);
    // The removed pages come back in stack order, lowest first. B was already hidden under C, so
    // it leaves without any appearance call.
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], b);
    EXPECT_EQ(popped[1], c);
    EXPECT_EQ(joined(*log), "A:willAppear C:willDisappear C:didDisappear A:didAppear");
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // popping to a page that is not in the stack changes nothing
    EXPECT_TRUE(nav->popToViewController(b, false).empty());
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationTest, PushingBeforeTheStackIsOnScreenOnlyLoadsWhenShown) {
    auto nav = std::make_shared<NavigationController>();
    auto a = page("A"), b = page("B");
    nav->setRootViewController(a);
    nav->pushViewController(b, false);
    EXPECT_TRUE(log->empty());
    // The link from page to stack exists as soon as the page is added, before any view is loaded.
    EXPECT_EQ(a->navigationController(), nav);
    // While a constructor runs, no shared_ptr owns the new stack yet, so the root's link back to
    // it is checked separately here, after a further push.
    auto viaConstructor = page("C");
    auto nav2 = std::make_shared<NavigationController>(viaConstructor);
    nav2->pushViewController(page("D"), false);
    EXPECT_EQ(viaConstructor->navigationController(), nav2) << "a root given to the constructor is held as well";
    window->setRootViewController(nav);
    // only the top page comes on screen
    EXPECT_EQ(joined(*log), "B:load B:willAppear B:didAppear");
    // A lies under B from the start, so showing the stack gives it no reason to load.
    EXPECT_FALSE(a->isViewLoaded());
}

TEST_F(NavigationTest, TheBackButtonShowsThePreviousTitleAndPops) {
    auto a = page("首页"), b = page("详情");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, true);
    // The back button carries the title of the page below, the middle part the title of the top
    // page. After the pop the root shows with no button part.
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("nav: [‹ 首页] | 详情 |"));

    ASSERT_TRUE(driver.goBack());
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("nav: | 首页 |"));
    EXPECT_FALSE(driver.goBack()) << "the root has no back button";
}

// The back button takes the bar's tint: the system's white below version 7, its blue from 7
// unless the app sets another for every bar (as for a blue bar).
TEST_F(NavigationTest, TheBackButtonTakesTheBarsTintAsTheSystemOrTheAppSetsIt) {
    // The device profile and the bar defaults are shared by the whole process. A destructor puts
    // them back even when an ASSERT leaves the test early.
    struct Restore {
        // Copied when restore is created, before the loop sets the first profile.
        DeviceProfile device = DeviceProfile::current();
        ~Restore() {
            DeviceProfile::setCurrent(device);
            NavigationBar::resetAppearance();
        }
    } restore;
    const Color blue = Color::rgba(0, 0.48, 1);
    struct Case { const char* system; bool appTint; Color title, back; };
    // The part after the comma is the system version. The last two rows share a version and differ
    // only in the app's colours, so the change from black and blue to white comes from those
    // colours alone.
    const Case cases[] = {
        {"320x480@2,6.1", false, Color::white(), Color::white()},
        {"320x480@2,7.1", false, Color::black(), blue},
        {"320x480@2,7.1", true, Color::white(), Color::white()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.appTint ? " with the app's tint" : ""));
        // The parse result is dereferenced unchecked, so each row must hold a valid profile. It is
        // set before the row's bar is made.
        DeviceProfile::setCurrent(*DeviceProfile::parse(c.system));
        // Drops the colours an earlier row may have set, so a row without the app's tint sees the
        // system's own.
        NavigationBar::resetAppearance();
        if (c.appTint) {
            NavigationBar::setDefaultTitleTextColor(Color::white());
            NavigationBar::setDefaultTintColor(Color::white());
        }
        auto a = page("首页"), b = page("详情");
        auto nav = std::make_shared<NavigationController>(a);
        window->setRootViewController(nav);
        nav->pushViewController(b, false);
        auto bar = nav->navigationBar();
        // The cast also gives null when the bar has no back button, and the assertion below then
        // ends the test.
        auto back = std::dynamic_pointer_cast<Button>(bar->backButtonView());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentTitleColor(), c.back);
        EXPECT_EQ(bar->titleTextColor(), c.title);
    }
}

TEST_F(NavigationTest, ALeftItemOrHidingReplacesTheBackButton) {
    auto a = page("A"), b = page("B");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);

    b->navigationItem()->setHidesBackButton(true);
    // False means there was nothing to press; hiding the button leaves the stack itself unchanged.
    EXPECT_FALSE(driver.goBack());
    EXPECT_EQ(nav->topViewController(), b);

    // a page's own left item takes the back button's place and runs the page's action
    int taps = 0;
    auto item = std::make_shared<BarButtonItem>("返回", BarButtonItemStyle::Plain);
    // There is no target object, so the action is just the lambda. It counts in a local variable,
    // so it must not run after the test ends.
    item->setTarget(nullptr, [&](const std::shared_ptr<BarButtonItem>&) { ++taps; });
    // The back button is still hidden at this point, yet goBack succeeds below: the driver presses
    // the page's own item.
    b->navigationItem()->setLeftBarButtonItem(item);
    ASSERT_TRUE(driver.goBack());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(nav->topViewController(), b) << "the page's action decides; the bar does not pop";
}

TEST_F(NavigationTest, TitleColourAppliesToBarsWithoutTheirOwn) {
    NavigationBar::setDefaultTitleTextColor(Color::white());
    auto nav = std::make_shared<NavigationController>(page("A"));
    EXPECT_EQ(nav->navigationBar()->titleTextColor(), Color::white());
    // A bar's own colour wins over the default, which still applies to bars that have none.
    nav->navigationBar()->setTitleTextColor(Color::red());
    EXPECT_EQ(nav->navigationBar()->titleTextColor(), Color::red());

    window->setRootViewController(nav);
    // Hiding the bar removes the whole "nav:" line from the text screen, not just the title.
    nav->setNavigationBarHidden(true);
    EXPECT_THAT(driver.screenText(), ::testing::Not(::testing::HasSubstr("nav:")));
}

class TabTest : public NavigationTest {};

// Records what the tab bar controller asks and tells.
class TabDelegate : public TabBarControllerShouldSelect, public TabBarControllerDidSelect {
public:
    // The answer given to the should-select question; false refuses the tap.
    bool allow = true;
    std::vector<std::string> calls;
    bool tabBarControllerShouldSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) override {
        calls.push_back("should:" + vc->title());
        return allow;
    }
    // Runs after an allowed tap only, so a refused one leaves just the "should:" entry.
    void tabBarControllerDidSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) override {
        calls.push_back("did:" + vc->title());
    }
};

TEST_F(TabTest, SelectingInCodeTellsTheDelegateNothing) {
    auto tabs = std::make_shared<TabBarController>();
    auto delegate = std::make_shared<TabDelegate>();
    tabs->setDelegate(delegate);
    tabs->setViewControllers({page("查询"), page("周边"), page("收藏")});
    window->setRootViewController(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    log->clear();

    // The calls follow the same order as a push. The middle tab does not appear in the log, since
    // moving from 0 to 2 never shows it.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(joined(*log), "收藏:load 收藏:willAppear 查询:willDisappear 查询:didDisappear 收藏:didAppear");
    EXPECT_TRUE(delegate->calls.empty());

    // Three tabs make 0 to 2 the valid range; 7 leaves the selection at 2.
    tabs->setSelectedIndex(7);  // out of range
    EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(TabTest, AUsersTapAsksAndTellsTheDelegate) {
    struct Case {
        bool allow;
        int tap;
        int selectedAfter;
        std::string calls;
    };
    // Each row starts with tab 0 chosen. In the second the delegate refuses, so the index stays 0
    // and no "did:" entry follows.
    const Case cases[] = {
        {true, 1, 1, "should:周边 did:周边"},
        {false, 1, 0, "should:周边"},
        // the chosen tab again: still asked and told, as the platform does
        {true, 0, 0, "should:查询 did:查询"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        // A new controller and delegate for each row, so neither the selection nor the recorded
        // calls carry over.
        auto tabs = std::make_shared<TabBarController>();
        auto delegate = std::make_shared<TabDelegate>();
        delegate->allow = c.allow;
        tabs->setDelegate(delegate);
        tabs->setViewControllers({page("查询"), page("周边")});
        window->setRootViewController(tabs);
        // Goes through the driver as a user's tap would; setSelectedIndex would bypass the
        // delegate.
        ASSERT_TRUE(driver.tapTab(c.tap));
        EXPECT_EQ(tabs->selectedIndex(), c.selectedAfter);
        EXPECT_EQ(joined(delegate->calls), c.calls);
    }
}

TEST_F(TabTest, TabPagesReachTheTabBarAndTheNavigationStackThatHoldsIt) {
    auto home = page("首页");
    auto nav = std::make_shared<NavigationController>(home);
    window->setRootViewController(nav);
    auto tabs = std::make_shared<TabBarController>();
    auto search = page("查询"), fav = page("收藏");
    search->setTabBarItem(std::make_shared<TabBarItem>("查询", nullptr, 0));
    fav->setTabBarItem(std::make_shared<TabBarItem>("收藏", nullptr, 0));
    tabs->setViewControllers({search, fav});
    tabs->setTitle("公交查询");
    // The tab bar controller is itself a page of the stack here, so the navigation bar shows its
    // title, not that of the chosen tab.
    nav->pushViewController(tabs, true);

    EXPECT_EQ(search->tabBarController(), tabs);
    // The tab page is not in the stack itself; it finds the stack through the tab bar controller
    // that holds it.
    EXPECT_EQ(search->navigationController(), nav);
    EXPECT_TRUE(search->isVisible());
    std::string screen = driver.screenText();
    EXPECT_THAT(screen, ::testing::HasSubstr("nav: [‹ 首页] | 公交查询 |"));
    // The asterisks mark the chosen tab.
    EXPECT_THAT(screen, ::testing::HasSubstr("tabs: [*查询*] [收藏]"));

    ASSERT_TRUE(driver.tapTab("收藏"));
    EXPECT_TRUE(fav->isVisible());
    EXPECT_FALSE(search->isVisible());

    // leaving the section takes the shown tab page off screen with it
    log->clear();
    ASSERT_TRUE(driver.goBack());
    // Only the tab on show gets the disappear calls. 查询 went off screen with the earlier tap and
    // is not told again.
    EXPECT_EQ(joined(*log), "首页:willAppear 收藏:willDisappear 收藏:didDisappear 首页:didAppear");
}

TEST_F(NavigationTest, PresentingCoversThePresenterUntilDismissed) {
    auto a = page("A");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    log->clear();
    auto modal = page("M");
    bool done = false;
    nav->presentViewController(modal, true, [&] { done = true; });
    // The completion has run by the time the call returns, even with animation asked for, so no
    // run loop has to turn first.
    EXPECT_TRUE(done);
    EXPECT_EQ(joined(*log), "M:load M:willAppear A:willDisappear A:didDisappear M:didAppear");
    // The presenter is the stack on which the call was made, although it is the stack's top page A
    // that gets the disappear calls.
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_THAT(driver.screenText(), ::testing::Not(::testing::HasSubstr("nav:"))) << "the covered stack is out of sight";

    log->clear();
    modal->dismissViewController(true);  // from the presented page itself
    // Not the order of a presentation: here the outgoing page's will comes first, then the
    // incoming will, the outgoing did and the incoming did.
    EXPECT_EQ(joined(*log), "M:willDisappear A:willAppear M:didDisappear A:didAppear");
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("nav: | A |"));
    modal->dismissViewController(false);  // again: nothing left to dismiss
}

TEST_F(NavigationTest, ReplacingTheWindowRootAndMemoryWarningsReachShownPages) {
    auto splash = page("S");
    window->setRootViewController(splash);
    auto home = page("H");
    auto nav = std::make_shared<NavigationController>(home);
    log->clear();
    window->setRootViewController(nav);
    EXPECT_EQ(joined(*log), "H:load H:willAppear S:willDisappear S:didDisappear H:didAppear");
    // The test still holds the old root, so its view can be asked; it must have left the window.
    EXPECT_FALSE(splash->view()->window());

    auto detail = page("D");
    nav->pushViewController(detail, false);
    log->clear();
    Application::shared().simulateMemoryWarning();
    // every page the stack holds hears it, shown or not
    EXPECT_EQ(joined(*log), "H:memoryWarning D:memoryWarning");
}

// ---- the application ----

class OpenURLDelegate : public ApplicationOpenURL, public ApplicationHandleOpenURL {
public:
    std::vector<std::string> calls;
    // The class answers both forms of the callback. The "open:" and "handle:" prefixes show which
    // one was chosen, and the test expects this one, which also receives the source.
    bool applicationOpenURL(Application&, const std::string& url, const std::string& source) override {
        calls.push_back("open:" + url + ":" + source);
        return true;
    }
    bool applicationHandleOpenURL(Application&, const std::string& url) override {
        calls.push_back("handle:" + url);
        return true;
    }
};
class HandleOnlyDelegate : public ApplicationHandleOpenURL {
public:
    std::vector<std::string> calls;
    bool applicationHandleOpenURL(Application&, const std::string& url) override {
        // The answer below is false, so the test can see that deliverOpenURL passes on the
        // delegate's own result.
        calls.push_back("handle:" + url);
        return false;
    }
};
class LifecycleDelegate : public ApplicationDidFinishLaunching, public ApplicationDidEnterBackground,
                          public ApplicationWillEnterForeground {
public:
    // One log for all three callbacks, so their order can be checked as well as their number.
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching(Application&, const Value& options) override {
        calls.push_back("launch:" + options["UIApplicationLaunchOptionsURLKey"].description());
        return true;
    }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
};

TEST(ApplicationTest, OpenedAddressesAreRecordedAndGoNowhere) {
    auto& app = Application::shared();
    // The application object is shared, so addresses, schemes or a delegate set elsewhere would
    // otherwise show up in this test.
    app.reset();
    EXPECT_TRUE(app.openURL("http://example.test/install.html"));
    EXPECT_TRUE(app.openURL("tel:0532-12345"));
    // Web and telephone addresses open without any set-up, while this scheme must first be listed
    // as installed.
    EXPECT_FALSE(app.openURL("alipay://pay")) << "no application takes that scheme";
    app.setInstalledSchemes({"alipay"});
    EXPECT_TRUE(app.canOpenURL("alipay://pay"));
    EXPECT_FALSE(app.canOpenURL("not a url"));
    // Only the two accepted addresses are recorded; neither the refused one nor the canOpenURL
    // questions leave a trace.
    EXPECT_THAT(app.openedURLs(), ::testing::ElementsAre("http://example.test/install.html", "tel:0532-12345"));
    app.reset();
}

TEST(ApplicationTest, AnOpenedAddressGoesToTheDelegateCallbackItAnswers) {
    auto& app = Application::shared();
    app.reset();
    // The reset above removed any delegate, so nobody can take the address and the result is
    // false.
    EXPECT_FALSE(app.deliverOpenURL("scheme://safepay/?x")) << "no delegate";

    auto both = std::make_shared<OpenURLDelegate>();
    app.setDelegate(both);
    EXPECT_TRUE(app.deliverOpenURL("scheme://safepay/?x", "com.pay"));
    EXPECT_THAT(both->calls, ::testing::ElementsAre("open:scheme://safepay/?x:com.pay"));

    auto handleOnly = std::make_shared<HandleOnlyDelegate>();
    // Replaces the earlier delegate, which gets no further calls. This one has only the older
    // form, so the address arrives without a source.
    app.setDelegate(handleOnly);
    EXPECT_FALSE(app.deliverOpenURL("scheme://other"));
    EXPECT_THAT(handleOnly->calls, ::testing::ElementsAre("handle:scheme://other"));

    auto life = std::make_shared<LifecycleDelegate>();
    app.setDelegate(life);
    Value options = Value::dictionary({{"UIApplicationLaunchOptionsURLKey", "scheme://x"}});
    // Returns the delegate's answer. The options reach it unchanged enough for the address to be
    // read back under the same key.
    EXPECT_TRUE(app.launch(options));
    app.enterBackground();
    app.enterBackground();  // already there: told once
    app.enterForeground();
    EXPECT_THAT(life->calls, ::testing::ElementsAre("launch:scheme://x", "background", "foreground"));
    app.reset();
}

}  // namespace

namespace {

// A tab page that names its own tab item when its view loads, as the section pages do, and
// answers tabBarController() only once told which (as they do when selected).
class SelfNamingTab : public ViewController {
public:
    explicit SelfNamingTab(std::string name) : m_name(std::move(name)) {}
    // Hides the controller from anyone who asks the page, so the new item cannot reach the bar by
    // this route.
    std::shared_ptr<TabBarController> tabBarController() const override { return nullptr; }
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        setTitle(m_name);
        // Replaces the item only now, when the tab may already have been handed to the bar. Before
        // loading, the page has neither this title nor this item.
        setTabBarItem(std::make_shared<TabBarItem>(m_name, nullptr, 0));
    }

private:
    std::string m_name;
};

// A tab bar controller that makes its tabs in its own viewDidLoad (the section tab bars).
class TabsMadeOnLoad : public TabBarController {
public:
    void viewDidLoad() override {
        TabBarController::viewDidLoad();
        // Sets the tabs while the controller's own view is still loading, after the base class has
        // done its part.
        setViewControllers({std::make_shared<SelfNamingTab>("我要订票"), std::make_shared<SelfNamingTab>("我的票务")});
    }
};

}  // namespace

// The first tab's page loads as the tabs are set, and names its item then: the bar shows the
// name, whether the tabs were set before or during the tab bar's own loading.
TEST_F(TabTest, ATabThatNamesItsItemWhenItLoadsShowsTheNameOnTheBar) {
    auto before = std::make_shared<TabBarController>();
    // The tabs are handed over before the controller is on the window, with their names still
    // unset.
    before->setViewControllers({std::make_shared<SelfNamingTab>("查询"), std::make_shared<SelfNamingTab>("更多")});
    window->setRootViewController(before);
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("[*查询*]"));

    auto during = std::make_shared<TabsMadeOnLoad>();
    // Nothing outside sets tabs on this controller. Becoming the root loads its view, which makes
    // the tabs, and the first is chosen and so appears between asterisks.
    window->setRootViewController(during);
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("[*我要订票*]"));
}
