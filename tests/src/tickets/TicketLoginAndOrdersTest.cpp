#include <gtest/gtest.h>

#include "platform/view/NavigationController.h"
#include "platform/view/TabBarController.h"
#include "standin/StandinServer.h"
#include "tests/harness/Reach.h"
#include "tests/src/tickets/TicketsFixture.h"
#include "tickets/BookOrderViewController.h"
#include "tickets/MyTicketViewController.h"
#include "tickets/TickLoginViewController.h"
#include "tickets/TicketMainViewController.h"
#include "tickets/TicketText.h"

using namespace platform;
using namespace qy;

namespace {

class TicketLoginTest : public qy::testing::TicketsTest {
protected:
    // Returns right after the tap, before any reply, so callers must wait for a toast, a login
    // state or quiet before checking the outcome. Empty strings are passed through as they are,
    // which lets the same helper test the input checks.
    void logIn(const std::shared_ptr<TickLoginViewController>& page, const std::string& user, const std::string& password) {
        page->loginCell()->user()->setText(user);
        page->loginCell()->password()->setText(password);
        driver().tap("登录");
    }
    // Logs in from a page the test does not keep, the reply held at the stand-in (only for a
    // request with these fields, when given), and leaves the page: it is freed before the reply.
    void logInAndFreeThePage(const std::string& user, const std::string& password, standin::Fields onlyWhen = {}) {
        auto page = open<TickLoginViewController>("TickLoginViewController");
        ASSERT_TRUE(page);
        // The hold has to be in place before the tap; otherwise the reply could arrive while the
        // page still exists and the test would no longer cover a freed page.
        standin().holdReplies("wszf/login", std::move(onlyWhen));
        logIn(page, user, password);
        ASSERT_TRUE(waitForHeld("wszf/login"));
        // The page is moved, not copied, so this function keeps no reference that would hold the
        // page alive.
        ASSERT_TRUE(popAndFree(std::move(page)));
    }
};

TEST_F(TicketLoginTest, InputIsCheckedThenARefusalSaysWhyAndASuccessClosesThePage) {
    auto page = open<TickLoginViewController>("TickLoginViewController");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "晴屿e站-登录");
    logIn(page, "", "x");
    EXPECT_EQ(toast(), "请输入用户名");
    logIn(page, "linxiao", "");
    EXPECT_EQ(toast(), "请输入密码");
    // Both attempts above were stopped on the page: an empty name is reported first, then an empty
    // password, and neither costs a request.
    EXPECT_EQ(standin().requestsFor("wszf/login").size(), 0u);

    loginTickets("T10002");  // an earlier login is dropped by the next attempt, whatever it gives
    logIn(page, "linxiao", "wrong");
    ASSERT_TRUE(waitForToast("用户名或密码错误"));
    EXPECT_FALSE(tickets::isTicketLoggedIn());
    // A refusal leaves a stored record with success "0" rather than the "1" of the login seeded
    // above.
    EXPECT_EQ(ticketLoginInfo()["success"], Value("0"));
    EXPECT_EQ(top(), page);

    settle();
    logIn(page, "linxiao", "Qy#demo1");
    ASSERT_TRUE(waitFor([&] { return tickets::isTicketLoggedIn(); }));
    EXPECT_EQ(ticketUserId(), Value("T10001"));
    driver().advance(1.0);
    EXPECT_NE(top(), page);
}

TEST_F(TicketLoginTest, AFailedTransferOrAReplyOfAnyShapeLeavesTheUserLoggedOutAndTold) {
    auto page = open<TickLoginViewController>("TickLoginViewController");
    ASSERT_TRUE(page);
    standin::Fault drop;
    drop.dropConnection = true;
    standin().setFault("wszf/login", drop);
    // Starts from a logged-in state, so the logged-out check below proves that the failed attempt
    // dropped the earlier login.
    loginTickets("T10001");
    logIn(page, "linxiao", "Qy#demo1");
    ASSERT_TRUE(waitForToast("登录失败，请稍后再试"));
    EXPECT_FALSE(tickets::isTicketLoggedIn());
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());

    // In order: an array, a bare string, a result with no status, a result that is an array, and a
    // success whose userId is a dictionary instead of text. None may count as a login, even where
    // success is 1.
    const char* shapes[] = {"[]", "\"x\"", "{\"result\": {\"success\": \"1\"}}", "{\"status\": 1, \"result\": [1]}",
                            "{\"status\": 1, \"result\": {\"success\": 1, \"userId\": {}}}"};
    standin().clearFaults();
    struct Restore {
        ~Restore() { standin::installWszf(qy::testing::AppTest::standin()); }
    } restore;
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        settle();
        standin().addReplyAction("wszf", "login", [shape](const standin::Request&) { return standin::Reply::json(Value::fromJson(shape)); });
        logIn(page, "linxiao", "Qy#demo1");
        ASSERT_TRUE(waitForQuiet());
        driver().runUntilIdle();
        EXPECT_FALSE(tickets::isTicketLoggedIn());
        // Some message must be shown for each shape; which one is left open.
        EXPECT_FALSE(toast().empty());
    }
}

TEST_F(TicketLoginTest, ALoginWhoseConnectionDropsReachesTheServerOnceAndIsTold) {
    auto page = open<TickLoginViewController>("TickLoginViewController");
    ASSERT_TRUE(page);
    ASSERT_TRUE(keepConnections());
    standin::Fault drop;
    drop.closeUnanswered = true;
    standin().setFault("wszf/login", drop);
    logIn(page, "linxiao", "Qy#demo1");
    ASSERT_TRUE(waitForToast("登录失败，请稍后再试"));
    // A client may resend by itself when a kept connection closes unanswered. Waiting for quiet
    // before counting gives such a second request time to show up.
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(standin().requestsFor("wszf/login").size(), 1u) << "the password went out once";
    EXPECT_FALSE(tickets::isTicketLoggedIn());
}

TEST_F(TicketLoginTest, AReplyAfterThePageWasFreedStillSetsTheLoginState) {
    // A fatal failure inside a helper only returns from the helper, so this wrapper is needed to
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("linxiao", "Qy#demo1"));
    // Still logged out while the reply is held, so the change seen later comes from the reply and
    // not from the tap.
    EXPECT_FALSE(tickets::isTicketLoggedIn());
    standin().releaseReplies("wszf/login");
    ASSERT_TRUE(waitFor([&] { return tickets::isTicketLoggedIn(); }));
    EXPECT_EQ(ticketUserId(), Value("T10001"));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_FALSE(busyShown());
}

TEST_F(TicketLoginTest, AReplyAfterTheHomeScreensLogoutLogsNobodyIn) {
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("chenmo", "Qy#demo2"));
    logoutLoginState();  // the home screen's 注销, asked after the login
    standin().releaseReplies("wszf/login");
    ASSERT_TRUE(waitForQuiet());
    EXPECT_FALSE(tickets::isTicketLoggedIn());
    EXPECT_EQ(ticketUserId(), Value());
}

TEST_F(TicketLoginTest, AnEarlierLoginAnsweredAfterALaterOneLogsNobodyElseIn) {
    // The hold matches only userId linxiao, so chenmo's login below is answered at once. The
    // replies thus arrive in reverse order: T10002 first, then T10001, which must not replace it.
    ASSERT_NO_FATAL_FAILURE(logInAndFreeThePage("linxiao", "Qy#demo1", {{"userId", "linxiao"}}));
    auto second = open<TickLoginViewController>("TickLoginViewController");
    logIn(second, "chenmo", "Qy#demo2");
    ASSERT_TRUE(waitFor([&] { return tickets::isTicketLoggedIn(); }));
    ASSERT_EQ(ticketUserId(), Value("T10002"));
    standin().releaseReplies("wszf/login");
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(ticketUserId(), Value("T10002")) << "the person logged in last is the one logged in";
}

class MyTicketsTest : public qy::testing::TicketsTest {
protected:
    // Returns null when the tab bar does not open or the selected tab is not the order page, so
    // callers assert the result. The bar is kept in tabBar for later title checks.
    std::shared_ptr<MyTicketViewController> openOrdersTab() {
        auto bar = open<TicketMainViewController>("TicketMainViewController");
        if (!bar) return nullptr;
        tabBar = bar;
        EXPECT_EQ(bar->title(), "我的");
        driver().tapTab("我的票务");
        driver().advance(1.0);
        return std::dynamic_pointer_cast<MyTicketViewController>(bar->selectedViewController());
    }
    // Keeps the list's order, so comparisons check the sequence as well as the contents.
    std::vector<std::string> orderIds(const std::shared_ptr<MyTicketViewController>& page) {
        std::vector<std::string> ids;
        for (const auto& o : page->ticketArrays().items()) ids.push_back(o["orderId"].stringValue());
        return ids;
    }
    std::shared_ptr<TicketMainViewController> tabBar;
};

TEST_F(MyTicketsTest, OrdersBelongToTheUserLoggedInNowAndGoAtLogout) {
    auto page = openOrdersTab();
    ASSERT_TRUE(page);
    EXPECT_EQ(tabBar->title(), "个人中心");
    EXPECT_FALSE(page->loginButton()->isHidden());
    EXPECT_TRUE(page->tableView()->isHidden());

    loginTickets("T10001");
    page->viewDidAppear(false);
    ASSERT_TRUE(waitFor([&] { return page->ticketArrays().count() == 3; }));
    EXPECT_EQ(orderIds(page), (std::vector<std::string>{"D150001", "D150002", "D140977"}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_NE(screen().find("等待支付"), std::string::npos) << screen();
    page->viewDidAppear(false);  // asked once per user
    driver().advance(0.5);
    EXPECT_EQ(standin().requestsFor("wszf/getOrderList").size(), 1u);

    logoutLoginState();
    page->viewDidAppear(false);
    // Checked without waiting: the old rows must be gone by the time viewDidAppear returns, not
    // after some later reply.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->loginButton()->isHidden());

    loginTickets("T10002");
    page->viewDidAppear(false);
    ASSERT_TRUE(waitFor([&] { return page->ticketArrays().count() == 1; }));
    EXPECT_EQ(orderIds(page), (std::vector<std::string>{"D150003"}));
    EXPECT_EQ(standin().requestsFor("wszf/getOrderList").back().field("userId"), "T10002");

    // a tapped order opens its payment page
    ASSERT_TRUE(driver().tapRow(page->tableView(), 0, 0));
    driver().advance(1.0);
    auto pay = std::dynamic_pointer_cast<BookOrderViewController>(top());
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->orderId(), "D150003");

    // switching back shows the search tab's title
    nav()->popViewController(false);
    driver().advance(0.5);
    driver().tapTab("我要订票");
    EXPECT_EQ(tabBar->title(), "我要订票");
}

// The restore pointer holds null, yet its deleter still runs at scope end, which makes it work as
// a guard.
TEST_F(MyTicketsTest, ThirtyOrdersAreReachedByDragsOnBothScreens) {
    // the stand-in's own list again after the test, however it ends
    std::shared_ptr<void> restore(nullptr, [](void*) { standin::installWszf(standin()); });
    standin().addAction("wszf", "getOrderList", [](const standin::Request&) {
        auto list = Value::array();
        // Gives ids D210001 to D210030.
        for (int i = 1; i <= 30; ++i)
            list.append(Value::dictionary({{"orderId", "D2" + std::to_string(10000 + i)}, {"startDate", "20261220"},
                                           {"startTime", "08:30"}, {"destination", "福州"}, {"price", "45"},
                                           {"qpCnt", "1"}, {"submitTime", "2026-12-17 07:50:00"}, {"status", "1"}}));
        return Value::dictionary({{"array", list}});
    });
    auto page = openOrdersTab();
    ASSERT_TRUE(page);
    loginTickets("T10001");
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        qy::testing::useScreenHeight(driver(), height);
        page->viewDidAppear(false);
        ASSERT_TRUE(waitFor([&] { return page->ticketArrays().count() == 30; })) << screen();
        driver().advance(0.5);
        EXPECT_TRUE(qy::testing::dragToLastRow(driver(), page->tableView())) << screen();
    }
}

TEST_F(MyTicketsTest, AnEarlierUsersLateListIsNotShownAndFailuresAreTold) {
    auto page = openOrdersTab();
    ASSERT_TRUE(page);
    // the first user's list is held until the second user's has been shown
    standin().holdReplies("wszf/getOrderList", {{"userId", "T10001"}});
    loginTickets("T10001");
    page->viewDidAppear(false);
    loginTickets("T10002");  // another user before the first list arrived
    page->viewDidAppear(false);
    // Both users' requests must have gone out before the second list is checked; otherwise the
    // late reply would not be tested.
    ASSERT_TRUE(waitForRequests("wszf/getOrderList", 2));
    ASSERT_TRUE(waitForHeld("wszf/getOrderList"));
    ASSERT_TRUE(waitFor([&] { return orderIds(page) == std::vector<std::string>{"D150003"}; }));
    standin().releaseReplies("wszf/getOrderList");
    // both lists have come back, the earlier user's last
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(orderIds(page), (std::vector<std::string>{"D150003"}));

    standin::Fault drop;
    drop.dropConnection = true;
    standin().setFault("wszf/getOrderList", drop);
    // The list of T10002 is still shown here, so zero rows after the failure means that user's
    // order was removed and not left under T10001.
    loginTickets("T10001");
    page->viewDidAppear(false);
    ASSERT_TRUE(waitForToast("获取订单失败"));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());
}

}  // namespace
