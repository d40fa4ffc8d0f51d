// The driving-school section's frame: the intro page behind the home tile, the tab bar and
// its tabs by training stage, the more tab's rows, the team-change check and the exit.

#include <filesystem>

#include "jx/JxIntroViewController.h"
#include "jx/JxMainViewController.h"
#include "jx/JxMoreViewController.h"
#include "net/DataCacheManager.h"
#include "platform/core/FileIO.h"
#include "platform/core/Log.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/WebView.h"
#include "shell/AboutViewController.h"
#include "shell/MainViewController.h"
#include "tests/src/jx/JxFixture.h"

namespace qy::testing {
namespace {

using platform::Value;

// The stage sits two levels deep: "科目二" gives {loginSuccess: "Y", state: {state: "科目二"}}. A null
// stage leaves the outer "state" key out altogether, so the tests can tell a login without a stage
// from one with an unusual stage.
Value loginRecord(const Value& stage) {
    auto record = Value::dictionary();
    record.set("loginSuccess", "Y");
    if (!stage.isNull()) {
        auto state = Value::dictionary();
        state.set("state", stage);
        record.set("state", state);
    }
    return record;
}

class SectionTest : public JxTest {
protected:
    // Takes the bottom page of the navigation stack, so it finds the home page however many pages
    // lie above it. The result is null if the root is of another class.
    std::shared_ptr<MainViewController> homePage() const {
        return std::dynamic_pointer_cast<MainViewController>(nav()->viewControllers().front());
    }
    // The section opened straight from a held school login.
    std::shared_ptr<JxMainViewController> openSection(const Value& stage) {
        // The login is seeded before the page opens, so the section already finds it while
        // loading. The current service address is passed back in, which lets a test that seeded
        // its own address still find it after the section has opened.
        seedSchoolLogin(loginRecord(stage), Value("S2024002"), jxServiceUrl());
        auto main = std::dynamic_pointer_cast<JxMainViewController>(open("JxMainViewController"));
        settleNetwork();
        return main;
    }
    // Class names in tab order, so a whole tab bar can be compared with tabClassNames() in one
    // step.
    std::vector<std::string> tabClasses(const std::shared_ptr<JxMainViewController>& main) const {
        std::vector<std::string> out;
        for (const auto& vc : main->viewControllers()) out.push_back(vc->className());
        return out;
    }
    // Returns null when the tab cannot be tapped or the selected page is of another class, so
    // callers assert on the result before using it.
    std::shared_ptr<JxMoreViewController> showMore(const std::shared_ptr<JxMainViewController>& main) {
        if (!driver().tapTab("更多")) return nullptr;
        driver().advance(1.0);
        settleNetwork();
        (void)screen();  // laid out as a person sees it: the list counts its rows
        return std::dynamic_pointer_cast<JxMoreViewController>(main->selectedViewController());
    }
};

TEST_F(SectionTest, HomeTileOpensTheIntroPageWhoseButtonLeadsToTheLogin) {
    auto home = homePage();
    ASSERT_TRUE(home);
    ASSERT_TRUE(driver().tap(home->tile(1))) << screen();
    driver().advance(1.0);
    auto intro = topAs<JxIntroViewController>();
    ASSERT_TRUE(intro) << screen();
    EXPECT_EQ(intro->title(), "晴屿e驾");
    EXPECT_EQ(intro->webView()->request(), standin().baseUrl() + "/Mobile/JX_Login.aspx");
    EXPECT_EQ(intro->indbtn()->titleForState(platform::StateNormal), "学员登录");
    ASSERT_TRUE(driver().tap("学员登录"));
    driver().advance(1.0);
    EXPECT_TRUE(topAs<LoginViewController>()) << screen();
    // Two steps back are needed, from login to intro and from intro to home. The last check
    // compares objects, so a newly made home page would not pass.
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    EXPECT_EQ(top(), home);
}

TEST_F(SectionTest, CommonLoginsSchoolRecordLeadsStraightIntoTheSection) {
    // Only the login record changes here; the student id and the service address are handed back
    // as they stand.
    seedSchoolLogin(loginRecord(Value("科目二")), jxStudentId(), jxServiceUrl());
    auto intro = std::dynamic_pointer_cast<JxIntroViewController>(open("JxIntroViewController"));
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->indbtn()->titleForState(platform::StateNormal), "进入系统");
    // Decided afresh at the tap: a login dropped meanwhile leads to the login page.
    ASSERT_TRUE(driver().tap("进入系统"));
    driver().advance(1.0);
    EXPECT_TRUE(topAs<JxMainViewController>());
    nav()->popViewController(false);
    // The login is dropped after the intro page is on top again, so its button still reads "进入系统"
    // and can be tapped by that text. The label is then out of date, and the page that opens shows
    // what was decided at the tap.
    logoutSchool();
    ASSERT_TRUE(driver().tap("进入系统"));
    driver().advance(1.0);
    EXPECT_TRUE(topAs<LoginViewController>());
}

TEST_F(SectionTest, StageGivesTheTabsAndTheMoreRows) {
    // The third stage begins with the text of the second yet expects the other tabs, so matching
    // "场外训练" alone would not do. Six rows mean the evaluation row is present, which holds for the
    // survey stage and for no stage at all.
    const struct {
        Value stage;
        std::vector<std::string> tabs;
        int rows;
    } cases[] = {
        {Value("场内训练"), JxMainViewController::tabClassNames(true), 5},
        {Value("场外训练"), JxMainViewController::tabClassNames(true), 5},
        {Value("场外训练满意度调查"), JxMainViewController::tabClassNames(false), 6},
        {Value("科目一"), JxMainViewController::tabClassNames(false), 5},
        {Value(), JxMainViewController::tabClassNames(false), 6},
    };
    // The table above takes its expected tabs from this same function, so the booking list is also
    // spelled out once; otherwise a change to it would pass unnoticed.
    EXPECT_EQ(JxMainViewController::tabClassNames(true),
              (std::vector<std::string>{"MyInfoViewController", "JxYyViewController", "JxYyQueryViewController",
                                        "JxMoreViewController"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage.description());
        auto main = openSection(c.stage);
        ASSERT_TRUE(main);
        EXPECT_EQ(tabClasses(main), c.tabs);
        EXPECT_EQ(main->title(), "我的信息");
        auto more = showMore(main);
        ASSERT_TRUE(more) << screen();
        EXPECT_EQ(main->title(), "更多");
        EXPECT_EQ(more->nums(), c.rows);
        EXPECT_EQ(more->tableView()->numberOfRowsInSection(0), c.rows);
        // The evaluation row comes first when it is there and pushes the others down by one. The
        // later rows are therefore counted from the end: the last is row 5 of six or row 4 of
        // five, and the bus picture is on row 4 or row 3.
        EXPECT_EQ(more->rowText(0), c.rows == 6 ? "教练评价" : "团队选择");
        EXPECT_EQ(more->rowText(c.rows - 1), "关于我们");
        EXPECT_EQ(more->rowImage(c.rows - 2), "bus_list.png");
        EXPECT_EQ(more->tabBarItem()->title(), "更多");
        EXPECT_EQ(more->tabBarItem()->tag(), 3);
        // Back to the home page, so that the next stage starts with a new section instead of
        // stacking on this one.
        nav()->popToRootViewController(false);
        driver().advance(0.5);
    }
}

TEST_F(SectionTest, TabSwitchTellsThePageAndTakesItsTitle) {
    auto main = openSection(Value("场内训练"));
    ASSERT_TRUE(main);
    auto first = std::dynamic_pointer_cast<BaseTabViewController>(main->viewControllers().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tabBarController(), main);  // told at load
    auto more = showMore(main);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->tabBarController(), main);
    // Tapped by position, and the expected title is read from the page at that position, so the
    // check does not depend on its wording.
    ASSERT_TRUE(driver().tapTab(2));
    EXPECT_EQ(main->title(), main->viewControllers()[2]->title());
}

TEST_F(SectionTest, ExitButtonMovesOneRowDownForSixRowsAndOnlyOnce) {
    auto five = showMore(openSection(Value("科目一")));
    ASSERT_TRUE(five);
    // The five-row position is the baseline and is read before the section is popped.
    const double fiveY = five->exitButton()->frame().y();
    nav()->popToRootViewController(false);

    auto six = showMore(openSection(Value()));
    ASSERT_TRUE(six);
    EXPECT_DOUBLE_EQ(six->exitButton()->frame().y(), fiveY + JxMoreViewController::kRowHeight);
    // A shift added on every reload would put the button at fiveY + 4 * kRowHeight after these
    // three; it has to stay at one row height.
    for (int i = 0; i < 3; ++i) six->tableView()->reloadData();
    EXPECT_DOUBLE_EQ(six->exitButton()->frame().y(), fiveY + JxMoreViewController::kRowHeight);
    // Below the last row, not over it.
    auto lastRow = six->tableView()->rectForRow(platform::IndexPath{0, 5});
    // The row's rectangle is in the table's own coordinates, so it is converted to the page's view
    // before its lower edge is compared with the button's frame.
    auto lastOnPage = six->tableView()->convertRectToView(lastRow, six->view().get());
    EXPECT_GE(six->exitButton()->frame().y(), lastOnPage.maxY());
}

TEST_F(SectionTest, RowsOpenTheirPagesOnTheSectionsStack) {
    // No stage gives all six rows, so every entry of the list below has a row to open it.
    auto main = openSection(Value());
    auto more = showMore(main);
    ASSERT_TRUE(more);
    const std::vector<std::string> pages = {"JxJlPjViewController", "ChooseTeamViewController", "JxExamListController",
                                            "CostViewController", "JxBcViewController", "AboutViewController"};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver().tapRow(more->tableView(), 0, row)) << screen();
        driver().advance(1.0);
        ASSERT_TRUE(top());
        EXPECT_EQ(top()->className(), pages[size_t(row)]);
        if (auto about = topAs<AboutViewController>()) {
            EXPECT_TRUE(about->isAppend());
        }
        nav()->popViewController(false);
        driver().advance(0.5);
        // The section itself is on top again after the pop, so the page was pushed above the whole
        // section and not inside the tab.
        EXPECT_EQ(top(), main);
    }
}

TEST_F(SectionTest, TeamChangeCheckIsAskedOnceForTheStudent) {
    // The reply has to be in place before the section opens, because the question has already been
    // asked by the time showMore returns.
    standin().addAction("jx", "checkUpdateTeam", [](const standin::Request&) {
        auto r = Value::dictionary();
        r.set("canStr", "Y");
        return r;
    });
    auto more = showMore(openSection(Value("科目一")));
    ASSERT_TRUE(more);
    auto asks = standin().requestsFor("jx/checkUpdateTeam");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].field("strStuId"), "S2024002");
    EXPECT_EQ(more->rowText(0), "团队选择");
    EXPECT_FALSE(busyShown());
    nav()->popToRootViewController(false);

    // A second visit is answered from the reply cache.
    ASSERT_TRUE(showMore(openSection(Value("科目一"))));
    // The count covers both visits, so a second question would make it 2.
    EXPECT_EQ(standin().requestsFor("jx/checkUpdateTeam").size(), 1u);
}

TEST_F(SectionTest, TeamChangeCheckOfAnyShapeOrFailedOnlyHidesTheBusyIndicator) {
    auto body = [](const char* text) {
        standin::Reply r;
        r.body = text;
        return r;
    };
    // Two replies without the expected "canStr", an empty array and a dictionary with another key,
    // followed by two faults on the same request.
    const std::function<void()> arrangements[] = {
        [&] { standin().addReplyAction("jx", "checkUpdateTeam", [=](const standin::Request&) { return body("[]"); }); },
        [&] { standin().addReplyAction("jx", "checkUpdateTeam", [=](const standin::Request&) { return body("{\"status\":1}"); }); },
        [&] { standin().setFault("jx/checkUpdateTeam", standin::Fault{0, true, false, false}); },
        [&] { standin().setFault("jx/checkUpdateTeam", standin::Fault{0, false, true, false}); },
    };
    for (const auto& arrange : arrangements) {
        standin().clearFaults();
        // As the test above shows, a repeated visit can be answered from the reply cache; a round
        // answered that way would never meet its own arrangement.
        DataCacheManager::getInstance().idleAll();
        arrange();
        auto more = showMore(openSection(Value("科目一")));
        ASSERT_TRUE(more);
        EXPECT_FALSE(busyShown());
        EXPECT_EQ(more->rowText(0), "团队选择");
        EXPECT_FALSE(driver().hasAlert());
        nav()->popToRootViewController(false);
        driver().advance(0.5);
    }
}

TEST_F(SectionTest, ExitDropsTheSchoolLoginTurnsAutomaticLoginOffAndGoesHome) {
    auto store = Value::dictionary();
    store.set("user", "S2024002");
    store.set("autoLogin", "YES");
    ASSERT_TRUE(StoreListHelper::keepDefaultPlist(store));
    // Only the address lasts from this call: openSection replaces the record and the student id
    // but passes the address on, and it is compared after the exit.
    seedSchoolLogin(Value(), Value(), Value("http://school.example/ws"));
    auto more = showMore(openSection(Value("场内训练")));
    ASSERT_TRUE(more);
    ASSERT_TRUE(driver().tap("退出登录")) << screen();
    driver().advance(1.0);
    EXPECT_EQ(top(), homePage());
    EXPECT_TRUE(jxLoginInfo().isNull());
    // The exit clears the login record alone; the student id and the address stay, and in the
    // store only "autoLogin" changes.
    EXPECT_EQ(jxStudentId(), Value("S2024002"));
    EXPECT_EQ(jxServiceUrl(), Value("http://school.example/ws"));
    EXPECT_EQ(storeFile()["autoLogin"], Value("NO"));
    EXPECT_EQ(storeFile()["user"], Value("S2024002"));

    // The next visit goes through the login page, which does not log in by itself.
    auto intro = std::dynamic_pointer_cast<JxIntroViewController>(open("JxIntroViewController"));
    EXPECT_EQ(intro->indbtn()->titleForState(platform::StateNormal), "学员登录");
    ASSERT_TRUE(driver().tap("学员登录"));
    driver().advance(1.0);
    settleNetwork();
    auto login = topAs<LoginViewController>();
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->autoLoginSwitch()->isOn());
    // The section was opened from a seeded login, so no login request is expected in the whole
    // test; a single one would mean the page had logged in by itself.
    EXPECT_TRUE(standin().requestsFor("jx/jxLogin").empty());
}

TEST_F(SectionTest, AnExitAFullDiskCannotKeepIsTold) {
    auto store = Value::dictionary();
    store.set("user", "S2024002");
    store.set("autoLogin", "YES");
    ASSERT_TRUE(StoreListHelper::keepDefaultPlist(store));
    // Writes the "YES" out while the disk still takes it, so the failure that follows belongs to
    // the exit's own write.
    ASSERT_TRUE(platform::SaveQueue::shared().flush());
    auto more = showMore(openSection(Value("场内训练")));
    ASSERT_TRUE(more);
    // a full disk: no new file takes any bytes
    platform::FileIO::setFailureHook([](platform::FileIO::Step step, const std::string&) {
        // Returning true makes that step fail; the other steps go through.
        return step == platform::FileIO::Step::Write || step == platform::FileIO::Step::Sync;
    });
    ASSERT_TRUE(driver().tap("退出登录")) << screen();
    platform::SaveQueue::shared().flush();
    // A failed write is reported on the main loop, so the toast appears only once the loop has
    // run.
    driver().runUntilIdle();
    // The hook is static and would go on failing writes after this test. It also has to be gone
    // before the file is read below, since "NO" can reach the disk only without it.
    platform::FileIO::setFailureHook(nullptr);
    EXPECT_EQ(toast(), "未能保存退出登录，下次启动可能仍会自动登录");
    EXPECT_EQ(top(), homePage());
    EXPECT_EQ(jxStoreList()["autoLogin"], Value("NO")) << "this run keeps the choice";
    EXPECT_EQ(storeFile()["autoLogin"], Value("NO")) << "written once there is room";
}

TEST_F(SectionTest, ExitWithoutAStoreStillLeavesAndAFailedWriteIsLogged) {
    auto more = showMore(openSection(Value("科目一")));
    ASSERT_TRUE(more);
    ASSERT_TRUE(more->userInfo().isNull());
    ASSERT_TRUE(driver().tap("退出登录"));
    driver().advance(1.0);
    EXPECT_EQ(top(), homePage());
    EXPECT_TRUE(jxLoginInfo().isNull());
    EXPECT_TRUE(platform::SaveQueue::shared().flush());
    // Without a store, the exit must not create a file just to hold the switch.
    EXPECT_FALSE(std::filesystem::exists(storePath()));

    // A store that cannot be written: the lost "NO" is logged.
    auto store = Value::dictionary();
    store.set("autoLogin", "YES");
    setJxStoreList(store);
    // A directory standing at the file's path makes the write fail. It is created only after the
    // check above that nothing exists there.
    std::filesystem::create_directories(storePath());
    auto again = showMore(openSection(Value("科目一")));
    ASSERT_TRUE(again);
    platform::Log::setEnabled(true);
    platform::Log::startCapture();
    ASSERT_TRUE(driver().tap("退出登录"));
    EXPECT_FALSE(platform::SaveQueue::shared().flush());
    platform::RunLoop::main().runUntilIdle();  // the failure is told on the main loop
    const std::string log = platform::Log::takeCapture();
    platform::Log::stopCapture();
    // Logging is switched on for the whole process, so it is set back before the test ends.
    platform::Log::clearEnabled();
    EXPECT_NE(log.find("could not write " + storePath()), std::string::npos) << log;
    // The failed write does not undo the choice in memory.
    EXPECT_EQ(jxStoreList()["autoLogin"], Value("NO"));
}

}  // namespace
}  // namespace qy::testing
