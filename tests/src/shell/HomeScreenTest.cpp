#include <gtest/gtest.h>

#include <atomic>

#include "account/newSumbitViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Window.h"
#include "shell/ShowMoreViewController.h"
#include "shell/WebController.h"
#include "shell/WebHttpViewController.h"
#include "tests/src/shell/HomeFixture.h"

using namespace platform;
using namespace qy;

namespace {

// The ASSERTs in the helper end the helper but not the test that called it, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE. It returns right after the tap on the login button, before any reply is
// handled; the caller waits for the outcome it wants.
class HomeScreenTest : public qy::testing::HomeTest {
protected:
    // From the home screen: the login button, then a login as linxiao (its reply held at the
    // stand-in when asked). The test keeps no hold of the login page.
    void logInFromHome(bool holdTheReply = false) {
        ASSERT_TRUE(driver().tap(rightButton()));
        driver().advance(1.0);
        // The cast doubles as the check that the right page opened. The pointer is local, so after
        // the helper returns the page lives only as long as the app itself keeps it.
        auto login = std::dynamic_pointer_cast<newSumbitViewController>(top());
        ASSERT_TRUE(login) << screen();
        ASSERT_TRUE(driver().typeText(login->name(), "linxiao"));
        ASSERT_TRUE(driver().typeText(login->password(), "Qy#demo1"));
        login->view()->endEditing(true);
        // The hold must be in place before the tap sends the request, or the reply could already
        // be on its way back.
        if (holdTheReply) standin().holdReplies("common/login");
        ASSERT_TRUE(driver().tap("立即登录"));
    }
};

TEST_F(HomeScreenTest, SplashThenHomeWithItsStartupRequests) {
    // Launching with false leaves the splash up, so its controller can still be seen as the
    // window's root. launchHome would have run past it.
    launch(false);
    EXPECT_EQ(Window::keyWindow()->rootViewController()->className(), "ViewController");
    EXPECT_EQ(standin().requestsFor("check_update.jsp").size(), 0u);  // nothing before the swap

    // Three seconds is the whole splash time, so the swap to the home screen has to happen within
    // this one step.
    RunLoop::main().advance(3.0);
    auto page = home();
    ASSERT_TRUE(page) << screen();
    ASSERT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_EQ(page->title(), "晴屿畅途");
    ASSERT_TRUE(waitForRequests("check_update.jsp", 1));
    ASSERT_TRUE(waitForRequests("common/statistic", 1));
    ASSERT_TRUE(waitForRequests("common/getNoticeNum", 1));
    // The waits above show that a request arrived, not that it was the only one. Settling first
    // gives a doubled request the chance to show up before the counts below are compared with 1.
    settleNetwork();

    auto version = standin().requestsFor("check_update.jsp");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].path, "/KovaltWebService/check_update.jsp");
    EXPECT_EQ(version[0].method, "POST");
    EXPECT_EQ(version[0].form, (standin::Fields{{"os_type", "ios"}}));

    auto events = standin().requestsFor("common/statistic");
    ASSERT_EQ(events.size(), 1u);
    // The path is compared as sent, double slash included, so joining the address and the action
    // differently would fail here.
    EXPECT_EQ(events[0].path, "/KovaltWebService//common/statistic");
    EXPECT_EQ(events[0].form, (standin::Fields{{"item", "客户端启动"},
                                               {"itemValue", "iPhone5"},
                                               {"type", "IOS"},
                                               {"osVersion", "8.400000"},
                                               {"model", "iphone5"}}));

    auto notices = standin().requestsFor("common/getNoticeNum");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, "/KovaltWebService/common/getNoticeNum");
    EXPECT_TRUE(notices[0].form.empty());

    // the sample server's version is the app's own: no prompt
    EXPECT_FALSE(driver().hasAlert()) << screen();

    // both banners show the operator's pages; the first grid page shows six tiles
    EXPECT_EQ(page->webup()->URL(), site() + "/Mobile/Mobile_Index_swiper.aspx");
    // The lower banner is scaled to fit its width, while the upper one must neither scroll nor
    // bounce.
    EXPECT_EQ(page->webdown()->URL(), site() + "/Mobile/Mobile_Index_swiper2.aspx");
    EXPECT_TRUE(page->webdown()->scalesPageToFit());
    EXPECT_FALSE(page->webup()->scrollView()->isScrollEnabled());
    EXPECT_FALSE(page->webup()->scrollView()->bounces());
    for (int tag = 0; tag < 12; ++tag) {
        // Tags run along a row of six that spans both grid pages, so the column decides the page:
        // tag 7 is column 1 and on the first page, tag 9 is column 3 and on the second. The first
        // page therefore holds 0 to 2 and 6 to 8.
        const bool firstPage = (tag % 6) < 3;
        EXPECT_EQ(driver().findText(MainViewController::tileTitles()[tag]) != nullptr, firstPage) << tag << "\n" << screen();
    }
    EXPECT_EQ(rightButtonImage(), "denglu.png");
    // This text on screen would mean that a missing value had been formatted into a label.
    EXPECT_EQ(screen().find("(null)"), std::string::npos) << screen();
}

// Expected positions for one screen height, in points. hb is the height of both banners and hg
// that of the grid between them; gridY, arrowY and downY are measured within the outer scroll
// view, and the tile, icon and label values repeat for all twelve tiles.
struct LayoutCase {
    double height;
    double hb, hg, gridY, tileH, iconY, iconH, labelY, labelH, arrowY, downY;
};

// A fixture of its own, because TEST_P needs a class that carries the parameter.
class HomeLayoutTest : public qy::testing::HomeTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HomeLayoutTest, FollowsTheScreenHeight) {
    const auto& c = GetParam();
    // The profile is copied, changed in one field and set back, so the other device values stay as
    // they were. This comes before launchHome because the frames are worked out from the screen
    // height.
    auto device = DeviceProfile::current();
    device.screenHeight = c.height;
    DeviceProfile::setCurrent(device);
    auto page = launchHome();
    ASSERT_TRUE(page);
    // The expected values are rounded to three decimals, so exact comparison would fail; a
    // hundredth of a point absorbs the rounding.
    constexpr double eps = 0.01;
    const double V = 320, tileW = V / 3;

    // the page and its outer scroll view fill the content area below the bars
    EXPECT_NEAR(page->view()->frame().height(), c.height - 64, eps);
    const Rect outer = page->mainScroll()->frame();
    EXPECT_NEAR(outer.y(), 0, eps);
    EXPECT_NEAR(outer.height(), c.height - 64, eps);
    EXPECT_NEAR(outer.width(), V, eps);

    const Rect up = page->webup()->frame();
    EXPECT_NEAR(up.y(), 0, eps);
    EXPECT_NEAR(up.height(), c.hb, eps);
    const Rect grid = page->gridScroll()->frame();
    EXPECT_NEAR(grid.y(), c.gridY, eps);
    EXPECT_NEAR(grid.height(), c.hg, eps);
    // Two pages of 320 points make a content width of 640, which together with paging lets a swipe
    // stop at 0 or 320.
    EXPECT_NEAR(page->gridScroll()->contentSize().width, 2 * V, eps);
    EXPECT_TRUE(page->gridScroll()->isPagingEnabled());
    const Rect down = page->webdown()->frame();
    EXPECT_NEAR(down.y(), c.downY, eps);
    EXPECT_NEAR(down.height(), c.hb, eps);
    EXPECT_NEAR(down.maxY(), outer.height(), eps);  // the lower banner ends at the bottom

    // The names don't tell the side: leftArrow sits at the right edge, x 300, and rightArrow at
    // the left edge, x 0. Both share one height.
    EXPECT_NEAR(page->leftArrow()->frame().y(), c.arrowY, eps);
    EXPECT_NEAR(page->leftArrow()->frame().x(), V - 20, eps);
    EXPECT_NEAR(page->rightArrow()->frame().y(), c.arrowY, eps);
    EXPECT_NEAR(page->rightArrow()->frame().x(), 0, eps);

    for (int tag = 0; tag < 12; ++tag) {
        SCOPED_TRACE(tag);
        auto tile = page->tile(tag);
        ASSERT_TRUE(tile);
        // Tag 10 gives row 1 and column 4, so its x is 4 * 106.667 = 426.667. That lies past 320
        // and so on the second page, because tile frames are measured in the scroll content and
        // not on screen.
        const int row = tag / 6, column = tag % 6;
        const Rect f = tile->frame();
        EXPECT_NEAR(f.x(), column * tileW, eps);
        EXPECT_NEAR(f.y(), row * c.tileH, eps);
        EXPECT_NEAR(f.width(), tileW, eps);
        EXPECT_NEAR(f.height(), c.tileH, eps);
        EXPECT_NEAR(tile->thumbnail()->frame().y(), c.iconY, eps);
        EXPECT_NEAR(tile->thumbnail()->frame().height(), c.iconH, eps);
        EXPECT_NEAR(tile->thumbnail()->frame().x(), 17, eps);
        EXPECT_NEAR(tile->label()->frame().y(), c.labelY, eps);
        EXPECT_NEAR(tile->label()->frame().height(), c.labelH, eps);
        EXPECT_EQ(tile->label()->text(), MainViewController::tileTitles()[tag]);
        ASSERT_TRUE(tile->thumbnail()->image());
        EXPECT_EQ(tile->thumbnail()->image()->name, MainViewController::tileImages()[tag]);
        EXPECT_EQ(tile->layer().borderWidth, 1.0);
        // the sample notices are all unread, so only the notices tile shows its badge
        EXPECT_EQ(tile->noticebg()->isHidden(), tag != 9);
    }
    // the notices tile carries the badge at its top right
    EXPECT_NEAR(page->noticeCell()->noticebg()->frame().x(), tileW - 36, eps);
    // The notice cell has to be the same object as tile 9, not a second view that looks like it.
    EXPECT_EQ(page->noticeCell(), page->tile(9));
}

// The numbers fit together: at height 568 the content is 568 - 64 = 504, and two banners of
// 162.083 plus a grid of 179.833 fill it. The grid starts 2 points above the upper banner's end,
// at 160.083, and a tile is half the grid, 89.917. Keep these sums in mind when changing a value.
INSTANTIATE_TEST_SUITE_P(Heights, HomeLayoutTest,
                         ::testing::Values(LayoutCase{480, 133.667, 148.667, 131.667, 74.333, 6, 49.333, 57.333, 16, 192, 282.333},
                                           LayoutCase{568, 162.083, 179.833, 160.083, 89.917, 7.1, 60.333, 69.433, 18.933, 236,
                                                      341.917}),
                         [](const auto& info) { return "H" + std::to_string(int(info.param.height)); });

TEST_F(HomeScreenTest, ArrowsFollowTheGridPage) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    // Each arrow is shown when there is a page to swipe to: leftArrow on page 0, rightArrow on
    // page 1.
    auto left = page->leftArrow(), right = page->rightArrow();
    EXPECT_TRUE(driver().isVisible(left));
    EXPECT_FALSE(driver().isVisible(right));

    showGridPage(1);
    EXPECT_FALSE(driver().isVisible(left)) << screen();
    EXPECT_TRUE(driver().isVisible(right));
    EXPECT_TRUE(driver().findText("更多内容"));
    EXPECT_FALSE(driver().findText("公交查询"));

    showGridPage(0);
    EXPECT_TRUE(driver().isVisible(left));
    EXPECT_FALSE(driver().isVisible(right));

    // mid-drag the arrows follow the nearer page
    struct Offset { double x; bool leftHidden, rightHidden; };
    // The switch lies between 150 and 170, around the midpoint of 160. The third offset goes back
    // under it, which shows that the arrows return as well. They are read straight after the
    // offset is set, with no time passing, so they must change within that call.
    for (const Offset o : {Offset{100, false, true}, Offset{170, true, false}, Offset{150, false, true}}) {
        page->gridScroll()->setContentOffset(Point{o.x, 0});
        EXPECT_EQ(left->isHidden(), o.leftHidden) << o.x;
        EXPECT_EQ(right->isHidden(), o.rightHidden) << o.x;
    }
}

TEST_F(HomeScreenTest, TilesSendTheirEventAndOpenTheirPages) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    const std::string s = site();
    // An empty title means that the title isn't checked, and url is compared only when the opened
    // page is a WebController.
    struct Case {
        int tag;
        std::string pageClass;  // the class the tile opens
        std::string url;        // for the web tiles
        std::string title;      // of the page opened
    };
    const Case cases[] = {
        {0, "MainBusViewController", "", "公交查询"},
        {1, "JxIntroViewController", "", "晴屿e驾"},
        {2, "DGViewController", "", ""},
        {3, "WebController", s + "/partner/repair/hmpvqkr/weixin/jqm.php", "晴屿e修"},
        {4, "TaxiViewController", "", ""},
        {5, "WebController", s + "/Mobile/MobileCommunity.aspx", "晴屿公益"},
        {6, "WebController", s + "/Mobile/MobileRentCar.aspx", "包车租车"},
        {7, "WebController", s + "/partner/travel/Mobile/", "旅游出行"},
        {8, "WebController", s + "/partner/shop/", "晴屿e购"},
        {9, "WebController", s + "/Mobile/MobileNotice.aspx", "通知公告"},
        {10, "WebController", s + "/mob_Customized_bus_service.aspx", "定制公交"},
        {11, "ShowMoreViewController", "", "更多信息"},
    };
    // The launch has already sent an event, so counting starts from what is there instead of zero.
    size_t sent = standin().requestsFor("common/statistic").size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        tapTile(c.tag);
        // One tap adds one event. Waiting for the new total makes sure that the last event read
        // below belongs to this tile and not to the one before.
        ++sent;
        ASSERT_TRUE(waitForRequests("common/statistic", sent));
        const auto events = standin().requestsFor("common/statistic");
        EXPECT_EQ(standin::fieldValue(events.back().form, "item"), "打开模块");
        EXPECT_EQ(standin::fieldValue(events.back().form, "itemValue"), MainViewController::tileTitles()[c.tag]);

        // Asking the registry first makes a missing page class fail with its name, instead of as
        // an unexplained wrong page.
        ASSERT_TRUE(ClassRegistry::shared().hasClass(c.pageClass)) << c.pageClass << " is part of the app";
        ASSERT_NE(top(), page) << screen();
        EXPECT_EQ(top()->className(), c.pageClass);
        if (!c.title.empty()) {
            EXPECT_EQ(top()->title(), c.title);
        }
        if (auto web = std::dynamic_pointer_cast<WebController>(top())) {
            EXPECT_EQ(web->URL(), c.url);
            // Both conditions are needed: the address shows that the right load began, and the end
            // of loading that the status and title read next belong to it.
            ASSERT_TRUE(waitFor([&] { return web->web()->URL() == c.url && !web->web()->isLoading(); })) << screen();
            // every web tile shows a page of its own, not the site's not-found page
            EXPECT_EQ(web->web()->lastStatus(), 200) << screen();
            EXPECT_NE(web->web()->pageTitle(), "页面不存在") << screen();
        }
        popToHome();
        settleNetwork();
    }

    // no tile needs a login, and a tag past the last tile does nothing at all
    page->openTile(12);
    // Gives a page or an event that should not come the time to appear, so the two checks below
    // mean something. The unchanged count also shows that none of the twelve taps sent its event
    // twice.
    driver().advance(1.0);
    settleNetwork();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(standin().requestsFor("common/statistic").size(), sent);
}

TEST_F(HomeScreenTest, LoginButtonOpensLoginAndLogoutClearsTheState) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(logInFromHome());
    // Nothing in the test goes back, so the home screen on top means that the login page closed
    // itself after the reply.
    ASSERT_TRUE(waitFor([&] { return top() == page; })) << screen();
    driver().advance(3.0);
    EXPECT_EQ(appLoginFlag().stringValue(), "1");
    EXPECT_EQ(rightButtonImage(), "zhuxiao.png");
    ASSERT_TRUE(jxServiceUrl());
    // Kept as a copy from before the logout, because the test later checks that logging out leaves
    // this value alone while clearing the others.
    const std::string schoolUrl = jxServiceUrl().stringValue();
    EXPECT_TRUE(ticketLoginInfo());
    EXPECT_TRUE(jxLoginInfo());

    // The same button now logs out. The toast and the cleared state are read with no time
    // advanced, so the logout must be complete within the tap and not wait for a server.
    ASSERT_TRUE(driver().tap(rightButton()));
    EXPECT_EQ(toast(), "注销成功");
    EXPECT_EQ(top(), page);  // logging out opens nothing
    EXPECT_EQ(appLoginFlag().stringValue(), "0");
    EXPECT_FALSE(ticketLoginInfo());
    EXPECT_FALSE(ticketUserId());
    EXPECT_FALSE(jxLoginInfo());
    EXPECT_FALSE(jxStudentId());
    EXPECT_EQ(jxServiceUrl().stringValue(), schoolUrl);  // the chosen school's address stays
    EXPECT_EQ(rightButtonImage(), "denglu.png");
    // The two steps bracket a toast life of three seconds: still there at 2.9, gone at 3.1.
    driver().advance(2.9);
    EXPECT_EQ(toast(), "注销成功");
    driver().advance(0.2);
    EXPECT_EQ(toast(), "");

    // logged out, the button opens the login page again
    ASSERT_TRUE(driver().tap(rightButton()));
    driver().advance(1.0);
    EXPECT_TRUE(std::dynamic_pointer_cast<newSumbitViewController>(top())) << screen();
}

TEST_F(HomeScreenTest, ALoginAnsweredAfterThePersonCameBackShowsTheLogoutButton) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(logInFromHome(true));
    ASSERT_TRUE(waitForHeld("common/login"));
    driver().goBack();
    driver().advance(1.0);
    ASSERT_EQ(top(), page);
    EXPECT_EQ(rightButtonImage(), "denglu.png");
    standin().releaseReplies("common/login");
    // The login page is no longer on top when the reply arrives, yet the login must still count
    // and the home screen must change its button without being opened anew.
    ASSERT_TRUE(waitFor([] { return isAppLoggedIn(); }));
    driver().advance(1.0);
    EXPECT_EQ(rightButtonImage(), "zhuxiao.png") << "the button says what a tap on it does";
}

// One server reply and whether it should lead to a prompt; the name becomes part of the test's
// name.
struct VersionCase {
    std::string name;
    platform::Value version;  // what the server reports (none: the member is missing)
    bool prompt;
};

class HomeVersionTest : public qy::testing::HomeTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(HomeVersionTest, PromptsOnlyForAnotherVersion) {
    const auto& c = GetParam();
    auto reply = platform::Value::dictionary();
    // An empty Value tests as false, so the Missing case leaves the member out of the reply
    // instead of sending an empty version.
    if (c.version) reply.set("version", c.version);
    reply.set("versionText", "1. 新增定制公交");
    standin().setData("version", reply);
    auto page = launchHome();
    ASSERT_TRUE(page);
    if (!c.prompt) {
        // launchHome has already waited for the version reply and run what it queued, so a prompt
        // would be up by now.
        EXPECT_FALSE(driver().hasAlert()) << screen();
        return;
    }
    ASSERT_TRUE(waitFor([&] { return driver().hasAlert(); })) << screen();
    EXPECT_EQ(driver().alertTitle(), "发现新版本");
    EXPECT_EQ(driver().alertMessage(), "1. 新增定制公交");
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);  // one check, one prompt

    // Cancelling must close the prompt and must not open the install page.
    ASSERT_TRUE(driver().tapAlertButton("取消"));
    EXPECT_FALSE(driver().hasAlert());
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, HomeVersionTest,
                         ::testing::Values(VersionCase{"Same", "2.3.1", false},
                                           VersionCase{"Newer", "2.4", true},
                                           // compared as text: 2.3.10 is another version
                                           VersionCase{"LongerText", "2.3.10", true},
                                           VersionCase{"Missing", platform::Value(), false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HomeScreenTest, UpdateButtonOpensTheInstallPage) {
    // Changes the version alone and keeps the rest of the sample reply, unlike setData, which the
    // test above uses to supply the whole reply.
    standin().updateData("version", [](Value& v) { v.set("version", "3.0"); });
    auto page = launchHome();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return driver().hasAlert(); })) << screen();
    ASSERT_TRUE(driver().tapAlertButton("去更新"));
    // Comparing the whole list shows that the page was opened once and that nothing else was.
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{site() + "/iosinstall/install.html"});
    EXPECT_EQ(top(), page);
}

// One pattern of failing loads and whether the cover image should still lie over the upper banner
// once everything is quiet.
struct BannerCase {
    std::string name;
    int failures;  // loads of the upper banner that fail before it loads
    bool coveredAtEnd;
};

class BannerTest : public qy::testing::HomeTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, FailedBannerIsCoveredAndReloadedOnce) {
    const auto& c = GetParam();
    const std::string pageName = "Mobile_Index_swiper.aspx";
    standin::Fault fault;
    fault.dropConnection = true;
    standin().setFault(pageName, fault);
    // The observer stays set until TearDown, when this test's locals are gone. It therefore
    // captures copies and shares ownership of the counter instead of holding references.
    auto seen = std::make_shared<std::atomic<int>>(0);
    const int failures = c.failures;
    // With failures 1, the first load makes the count 1, which is not above 1, so it is dropped;
    // the second makes it 2, the fault is cleared and the page loads. With 100, neither of the two
    // loads gets that far.
    standin().setRequestObserver([seen, failures, pageName](const standin::Request& r) {
        // the observer runs before the fault is looked up: from this load on, it loads
        if (r.action == pageName && ++*seen > failures) standin().clearFaults();
    });
    auto page = launchHome();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitForRequests(pageName, 2));
    settleNetwork();
    // A second of run-loop time and another settling would bring out a third load, if the screen
    // kept trying.
    driver().advance(1.0);
    settleNetwork();

    EXPECT_EQ(standin().requestsFor(pageName).size(), 2u);  // one retry, never more
    std::shared_ptr<View> cover;
    for (const auto& sub : page->webup()->subviews())
        if (sub->tag() == MainViewController::kBannerCoverTag) cover = sub;
    EXPECT_EQ(cover != nullptr, c.coveredAtEnd);
    if (cover) {
        auto image = std::dynamic_pointer_cast<ImageView>(cover);
        ASSERT_TRUE(image && image->image());
        EXPECT_EQ(image->image()->name, "main_bg.jpg");
        // The cover must fill the banner's whole bounds, or part of the failed page would show
        // around it.
        EXPECT_EQ(cover->frame(), Rect(0, 0, page->webup()->bounds().width(), page->webup()->bounds().height()));
    } else {
        EXPECT_EQ(page->webup()->URL(), site() + "/Mobile/Mobile_Index_swiper.aspx");
    }
    // the other banner is not touched
    EXPECT_EQ(standin().requestsFor("Mobile_Index_swiper2.aspx").size(), 1u);
}

// 100 stands for a banner that never loads: any number of at least 2 would do, as the screen makes
// two loads.
INSTANTIATE_TEST_SUITE_P(Loads, BannerTest,
                         ::testing::Values(BannerCase{"FailsOnceThenLoads", 1, false}, BannerCase{"KeepsFailing", 100, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HomeScreenTest, BannerLinkOpensInItsOwnPage) {
    auto page = launchHome();
    ASSERT_TRUE(page);
    const std::string link = site() + "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/103";
    ASSERT_TRUE(driver().followLink(page->webup(), link));
    driver().advance(1.0);
    // Links inside a banner open in a WebHttpViewController, whereas the web tiles open a
    // WebController, so the class is part of what is checked.
    auto opened = std::dynamic_pointer_cast<WebHttpViewController>(top());
    ASSERT_TRUE(opened) << screen();
    EXPECT_EQ(opened->request(), link);
    ASSERT_TRUE(waitFor([&] { return opened->webView()->URL() == link; }));
    // the banner itself stays on its page
    EXPECT_EQ(page->webup()->URL(), site() + "/Mobile/Mobile_Index_swiper.aspx");
}

}  // namespace
