/*
 * Checks the pages reached from the home screen's last tile, together with the about page and a
 * few small classes that are loaded by name. The tests launch to the home screen first, and
 * openMore then taps the tile and returns once the page's own version check has been answered. A
 * version check is recognised by counting requests before the action and waiting for one more,
 * since the launch has already sent one. Version data, faults and the device profile are shared
 * state that stays set until changed, so the order of the steps within a test matters.
 */
#include <gtest/gtest.h>

#include "net/DataCacheManager.h"
#include "net/WebServiceAsk.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationBar.h"
#include "shell/AboutViewController.h"
#include "shell/MoreClearCacheCell.h"
#include "shell/ShowMoreViewController.h"
#include "shell/TestViewController.h"
#include "shell/UINavBar.h"
#include "shell/WebController.h"
#include "tests/src/shell/HomeFixture.h"

using namespace platform;
using namespace qy;

namespace {

class MorePagesTest : public qy::testing::HomeTest {
protected:
    // Opens the more page from the home screen's last tile and waits for its version reply.
    std::shared_ptr<ShowMoreViewController> openMore() {
        // Counted before the tap, because the launch has already made a check: with 1 on record
        // the wait is for the 2nd. Waiting for a fixed 1 would return at once, before the page had
        // its answer.
        const size_t checks = standin().requestsFor("check_update.jsp").size();
        tapTile(11);
        auto page = std::dynamic_pointer_cast<ShowMoreViewController>(top());
        // Null tells the caller that another page opened; the tests assert on it before using the
        // page.
        if (!page) return nullptr;
        waitForRequests("check_update.jsp", checks + 1);
        settleNetwork();
        return page;
    }
    std::string rowText(const std::shared_ptr<ShowMoreViewController>& page, int row) {
        // The placeholder makes a missing cell fail as a readable text difference instead of a
        // null access.
        auto cell = page->tableView()->cellForRow(IndexPath{0, row});
        return cell ? cell->textLabel()->text() : std::string("(no cell)");
    }
    // Taps row 0 and waits for the version reply.
    void checkAgain(const std::shared_ptr<ShowMoreViewController>& page) {
        // The row sends a new request on a tap, so the total is taken first, as in openMore. A
        // failed ASSERT here leaves this helper but not the calling test.
        const size_t checks = standin().requestsFor("check_update.jsp").size();
        ASSERT_TRUE(driver().tapRow(page->tableView(), 0, 0));
        ASSERT_TRUE(waitForRequests("check_update.jsp", checks + 1));
        settleNetwork();
    }
    std::shared_ptr<AboutViewController> openAbout(bool isAppend) {
        // The page is made from its class name, so this also needs the class to be registered;
        // null comes back if the object is of another type.
        auto page = std::dynamic_pointer_cast<AboutViewController>(ClassRegistry::shared().createViewController("AboutViewController"));
        if (!page) return nullptr;
        // The order is deliberate: the page is already on the stack when it learns isAppend, so
        // the row height must follow a value that arrives after the push.
        nav()->pushViewController(page, true);
        page->setIsAppend(isAppend);  // as its opener does, right after the push
        driver().advance(1.0);
        return page;
    }
};

TEST_F(MorePagesTest, MorePageShowsItsRowsAndOpensTheOperatorsPages) {
    ASSERT_TRUE(launchHome());
    auto page = openMore();
    ASSERT_TRUE(page) << screen();
    EXPECT_EQ(page->title(), "更多信息");
    EXPECT_TRUE(driver().findText("当前版本 2.3.1")) << screen();
    // The logo is found by its image name among the visible views, so it must be on screen and not
    // merely exist.
    std::shared_ptr<ImageView> logo;
    for (const auto& v : driver().visibleViews())
        if (auto image = std::dynamic_pointer_cast<ImageView>(v); image && image->image() && image->image()->name == "more_logo.png")
            logo = image;
    ASSERT_TRUE(logo) << screen();
    EXPECT_EQ(logo->frame(), Rect(120, 10, 80, 80));  // in the content area below the bars

    auto table = page->tableView();
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    // Seven rows of 40 points need 280 of these 330, before the spacing of the grouped style.
    EXPECT_EQ(table->frame(), Rect(0, 110, 320, 330));
    // The first text includes the result of the version check, which is known because openMore
    // waited for the reply.
    const std::vector<std::string> rows = {"版本更新   (已经是最新版本)", "关于我们", "功能介绍", "帮助信息",
                                           "清除缓存", "推荐给好友", "投诉建议"};
    ASSERT_EQ(table->numberOfRowsInSection(0), int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rowText(page, row), rows[row]);
        auto cell = table->cellForRow(IndexPath{0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->accessoryType(), row == 0 ? TableViewCellAccessoryType::None
                                                  : TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
        EXPECT_DOUBLE_EQ(table->rectForRow(IndexPath{0, row}).height(), 40);
    }

    // Rows 0 and 4 are left out since they open no page: one checks the version and the other
    // clears the cache, each with a test of its own.
    struct Case { int row; std::string path, title; };
    const Case cases[] = {
        {1, "/Mobile/MoreContent/Aboutus.aspx", "关于我们"},
        {2, "/Mobile/MoreContent/Function.aspx", "功能介绍"},
        {3, "/Mobile/MoreContent/Help.aspx", "帮助信息"},
        {5, "/share.html", "分享"},
        {6, "/Mobile/Suggestion.aspx", "投诉建议"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(driver().tapRow(table, 0, c.row));
        driver().advance(1.0);
        auto web = std::dynamic_pointer_cast<WebController>(top());
        ASSERT_TRUE(web) << screen();
        EXPECT_EQ(web->title(), c.title);
        EXPECT_EQ(web->URL(), site() + c.path);
        // The controller's URL is the address it was given, while the web view's is the one it
        // went to. Waiting for the second shows that the page was really asked for before going
        // back.
        ASSERT_TRUE(waitFor([&] { return web->web()->URL() == site() + c.path; }));
        EXPECT_FALSE(table->indexPathForSelectedRow());  // the row was deselected
        ASSERT_TRUE(driver().goBack());
        driver().advance(1.0);
        // It must be the same page object as before, because the loop goes on using its table.
        ASSERT_EQ(top(), page);
    }

    // the back button returns to the home screen
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    EXPECT_EQ(top(), home());
}

TEST_F(MorePagesTest, ClearCacheRowEmptiesTheReplyCache) {
    ASSERT_TRUE(launchHome());
    // Counts replies, whether they come from the server or from the cache, so that comparing this
    // count with the server's requests tells the two apart.
    struct Sink : HttpServiceJsonDelegate {
        int replies = 0;
        void requestJsonFinished(const Value&, const std::string&) override { ++replies; }
    };
    auto sink = std::make_shared<Sink>();
    // Each call builds a new WebServiceAsk, so a repeated answer can't come from the object itself
    // but must come from the cache they share.
    auto ask = [&] {
        auto a = std::make_shared<WebServiceAsk>();
        a->setWebServiceDomain(WebServiceAsk::webServiceBaseUrl());
        a->setAction("common/transfer");
        a->setDelegate(sink);
        a->asynAskFromCached(Value::dictionary({{"runPathId", "1"}}));
    };
    ask();
    ASSERT_TRUE(waitFor([&] { return sink->replies == 1; }));
    ask();  // answered from memory
    // Read without waiting: a cached answer is delivered before the ask returns. The request count
    // staying at 1 confirms that the server was not involved.
    EXPECT_EQ(sink->replies, 2);
    EXPECT_EQ(standin().requestsFor("common/transfer").size(), 1u);
    EXPECT_EQ(DataCacheManager::getInstance().memCoreCache().size(), 1u);

    auto page = openMore();
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver().tapRow(page->tableView(), 0, 4));
    EXPECT_EQ(toast(), "清除成功！");
    // Emptied within the tap, while the more page stays on top.
    EXPECT_TRUE(DataCacheManager::getInstance().memCoreCache().empty());
    EXPECT_EQ(top(), page);
    // The toast lasts three seconds: 2.9 is just inside, and the further 0.2 is just past the end.
    driver().advance(2.9);
    EXPECT_EQ(toast(), "清除成功！");
    driver().advance(0.2);
    EXPECT_EQ(toast(), "");

    ask();  // the next ask goes to the server again
    // This reply has to be waited for, unlike the cached one, and the second request on record
    // proves that clearing had a real effect.
    ASSERT_TRUE(waitFor([&] { return sink->replies == 3; }));
    EXPECT_EQ(standin().requestsFor("common/transfer").size(), 2u);
}

TEST_F(MorePagesTest, VersionRowFollowsEachCheck) {
    ASSERT_TRUE(launchHome());
    auto page = openMore();
    ASSERT_TRUE(page);
    EXPECT_EQ(rowText(page, 0), "版本更新   (已经是最新版本)");
    EXPECT_FALSE(driver().hasAlert());

    // a newer version: the row says so and every check prompts again
    standin().setData("version", Value::dictionary({{"version", "3.0"}, {"versionText", "3.0 版更新说明"}}));
    // Two rounds show that dismissing the prompt doesn't silence the next check. The first is
    // cancelled and the second accepted, so exactly one address is expected in the list after the
    // loop.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        checkAgain(page);
        ASSERT_TRUE(driver().hasAlert()) << screen();
        EXPECT_EQ(driver().alertTitle(), "发现新版本");
        EXPECT_EQ(driver().alertMessage(), "3.0 版更新说明");
        EXPECT_EQ(rowText(page, 0), "版本更新   (发现新版本)");
        ASSERT_TRUE(driver().tapAlertButton(time == 0 ? "取消" : "去更新"));
    }
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{site() + "/iosinstall/install.html"});

    // failures keep the row as it is and say so
    struct Failure { std::string name; std::function<void()> arrange; };
    // Three ways to get no usable version: no reply at all, a reply that can't be parsed, and a
    // well-formed one without the version member. The row still holds the newer-version text from
    // the checks above, so a failure that reset it would be noticed.
    const Failure failures[] = {
        {"dropped", [] { standin::Fault f; f.dropConnection = true; standin().setFault("check_update.jsp", f); }},
        {"not JSON", [] { standin::Fault f; f.notJson = true; standin().setFault("check_update.jsp", f); }},
        {"no version", [] { standin().setData("version", Value::dictionary({{"versionText", "?"}})); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        f.arrange();
        checkAgain(page);
        EXPECT_EQ(toast(), "获取版本信息失败！");
        EXPECT_FALSE(driver().hasAlert());
        EXPECT_EQ(rowText(page, 0), "版本更新   (发现新版本)");
        // Runs past the toast's three seconds, so that the next round can't mistake this message
        // for its own.
        driver().advance(3.1);
        standin().clearFaults();
    }

    // the server catches up with the app: no prompt, and the row says so
    standin().setData("version", Value::dictionary({{"version", "2.3.1"}, {"versionText", ""}}));
    checkAgain(page);
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_EQ(rowText(page, 0), "版本更新   (已经是最新版本)");
    // A check that succeeds with the same version stays silent; the row alone reports it.
    EXPECT_EQ(toast(), "");
}

TEST_F(MorePagesTest, TableIsInsetAndRoundedOnlyOnSystem7) {
    ASSERT_TRUE(launchHome());
    // The system version as the device reports it, with the table frame and corner style expected
    // for it.
    struct Case { std::string system; Rect frame; bool rounded; };
    const Case cases[] = {
        {"7.1", Rect(8, 110, 304, 330), true},
        {"7.0.4", Rect(8, 110, 304, 330), true},
        {"8.4", Rect(0, 110, 320, 330), false},
        {"10.3", Rect(0, 110, 320, 330), false},  // "1" first, not "7"
        {"6.1", Rect(0, 110, 320, 330), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        // The profile changes between openings while the app stays launched. Each round opens the
        // more page anew, so the page must read the version when it is built and not once at
        // launch.
        auto device = DeviceProfile::current();
        device.systemVersion = c.system;
        DeviceProfile::setCurrent(device);
        auto page = openMore();
        ASSERT_TRUE(page) << screen();
        auto table = page->tableView();
        EXPECT_EQ(table->frame(), c.frame);
        // on every system the bar covers none of the page's content: the logo and the table
        // lie below it on screen
        double barBottom = page->navigationController()->navigationBar()->convertRectToView(
            page->navigationController()->navigationBar()->bounds(), nullptr).maxY();
        // Converting to a null view gives positions in the window, so bar and content can be
        // compared although they have different parents.
        for (const auto& sub : page->view()->subviews()) {
            // A view within one point of the page's full height is taken for a background, which
            // may lie under the bar.
            if (sub->isHidden() || sub->frame().height() >= page->view()->bounds().height() - 1) continue;  // backgrounds
            EXPECT_GE(sub->convertRectToView(sub->bounds(), nullptr).minY(), barBottom - 0.5) << sub->className();
        }
        // The table's y is 110 within the page, so this holds only if the page's top edge lies
        // exactly at the bar's bottom. On system 7 the inset makes the frame 8 + 304 + 8 = 320
        // across, without moving it down.
        EXPECT_EQ(table->convertRectToView(table->bounds(), nullptr).minY(), barBottom + 110) << "the table under the logo";
        // Radius and clipping go together: without clipping, the cells would draw over the rounded
        // corners.
        EXPECT_EQ(table->layer().cornerRadius, c.rounded ? 8 : 0);
        EXPECT_EQ(table->layer().masksToBounds, c.rounded);
        // The tile can be tapped again only from the home screen, and settling keeps this round's
        // requests out of the next round's count.
        popToHome();
        settleNetwork();
    }
}

// One screen height and one form of the contact row: the long one with its details, or the short
// one without them.
struct AboutCase {
    std::string name;
    double screenHeight;
    bool isAppend;
};

// Derives from MorePagesTest to reuse openAbout and adds the parameter that TEST_P needs.
class AboutPageTest : public MorePagesTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutPageTest, ContactRowAndVersionRow) {
    const auto& c = GetParam();
    auto device = DeviceProfile::current();
    device.screenHeight = c.screenHeight;
    // Set before the launch, so the window and the page are both laid out for this height.
    DeviceProfile::setCurrent(device);
    ASSERT_TRUE(launchHome());
    auto page = openAbout(c.isAppend);
    ASSERT_TRUE(page) << screen();
    EXPECT_EQ(page->title(), "关于我们");

    // table and background fill the page's area below the bars, on either screen
    auto table = page->tableView();
    ASSERT_TRUE(table);
    // 568 gives a table of 504 points and 480 one of 416, as the bars take 64.
    EXPECT_EQ(table->frame(), Rect(0, 0, 320, c.screenHeight - 64));
    ASSERT_TRUE(page->imageView());
    EXPECT_EQ(page->bgImage(), page->imageView());
    EXPECT_EQ(page->imageView()->frame(), page->view()->bounds());

    ASSERT_EQ(table->numberOfSections(), 2);
    // The table must hand out the cells the page keeps, because the checks below read the labels
    // through those members.
    EXPECT_EQ(table->cellForRow(IndexPath{0, 0}), page->rightCell());
    EXPECT_EQ(table->cellForRow(IndexPath{1, 0}), page->versionCell());
    EXPECT_DOUBLE_EQ(table->rectForRow(IndexPath{0, 0}).height(), c.isAppend ? 200 : 57);
    EXPECT_DOUBLE_EQ(table->rectForRow(IndexPath{1, 0}).height(), 44);
    EXPECT_EQ(page->versionCell()->version()->text(), "2.3.1");
    EXPECT_TRUE(driver().findText("2.3.1")) << screen();

    auto cell = page->rightCell();
    for (int tag = 1; tag <= 12; ++tag) {
        auto v = cell->viewWithTag(tag);
        // Without isAppend, tag 5 is expected hidden and tag 12 shown; with it, none of the twelve
        // is.
        ASSERT_TRUE(v) << tag;
        // the short row hides the details tagged 1 to 11; tag 12 is not one of them
        EXPECT_EQ(v->isHidden(), !c.isAppend && tag != 12) << tag;
    }
    EXPECT_EQ(driver().findText("0000-7654321") != nullptr, c.isAppend) << screen();

    // a telephone number dials when tapped
    ASSERT_TRUE(driver().tap("0000-1234567")) << screen();
    // This number can be tapped in the short row too, while the one checked above appears in the
    // long row alone. The full list shows that a single call was started.
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"tel:0000-1234567"});

    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    EXPECT_EQ(top(), home());
}

// The short row runs on both screen heights, the long one on the taller screen.
INSTANTIATE_TEST_SUITE_P(Rows, AboutPageTest,
                         ::testing::Values(AboutCase{"Tall568", 568, true}, AboutCase{"Short568", 568, false},
                                           AboutCase{"Short480", 480, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MorePagesTest, CellsAndSmallClassesLoadFromTheirFiles) {
    // The object comes from the interface file, and the cast shows that the file names the
    // expected class. The checks after it show that the file's views are connected to the class's
    // members.
    auto cache = std::dynamic_pointer_cast<MoreClearCacheCell>(InterfaceFile::firstTopLevelObject("MoreClearCacheCell").view);
    ASSERT_TRUE(cache);
    ASSERT_TRUE(cache->cacheLabel());
    EXPECT_EQ(cache->cacheLabel()->text(), "清除缓存");
    ASSERT_TRUE(cache->leftImageView());
    EXPECT_TRUE(cache->leftImageView()->image());

    auto version = std::dynamic_pointer_cast<VersionCell>(InterfaceFile::firstTopLevelObject("VersionCell").view);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->version());

    auto test = std::dynamic_pointer_cast<TestViewController>(ClassRegistry::shared().createViewController("TestViewController"));
    ASSERT_TRUE(test);
    // Asking for the view makes the controller load it; the buttons are read after that, since
    // they come with the view.
    test->view();
    EXPECT_TRUE(test->btn1());
    EXPECT_TRUE(test->btn2());
    // Two members connected to one and the same button would pass the checks above, so they are
    // compared as well.
    EXPECT_NE(test->btn1(), test->btn2());

    auto bar = std::dynamic_pointer_cast<NavigationBar>(ClassRegistry::shared().createView("UINavBar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->backgroundImage());
    // The bar gets its picture on creation by class name alone, with no page or navigation
    // controller setting it up.
    EXPECT_EQ(bar->backgroundImage()->name, "top_bar.jpg");
}

}  // namespace
