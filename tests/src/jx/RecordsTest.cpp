// The student's exams, fees with the payment page, and shuttle rides.

#include <gtest/gtest.h>

#include "jx/CostViewController.h"
#include "jx/JxBcCell.h"
#include "jx/JxBcViewController.h"
#include "jx/JxCostListCell.h"
#include "jx/JxCostWebViewViewController.h"
#include "jx/JxExamListController.h"
#include "net/DataCacheManager.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Application.h"
#include "platform/view/Button.h"
#include "platform/view/InterfaceFile.h"
#include "standin/Forms.h"
#include "tests/harness/Reach.h"
#include "tests/src/jx/JxTeamFixture.h"

using namespace platform;
using namespace qy;
using qy::standin::Fault;

namespace {

class RecordsTest : public qy::testing::JxTeamTest {
protected:
    // The checks are EXPECT because gtest's ASSERT macros only work in functions returning void. A
    // failed check is recorded and the page is returned all the same. A test that looks at the
    // busy sign, or holds the reply back, calls open() itself, since this one waits for the
    // replies.
    template <class Page>
    std::shared_ptr<Page> openList(const std::string& name) {
        auto page = open<Page>(name);
        EXPECT_TRUE(page);
        EXPECT_TRUE(settleReplies()) << screen();
        return page;
    }
    // The cast gives null both when the table has no cell for the row and when the cell is of
    // another class.
    static std::shared_ptr<JxRecordCell> cellAt(const std::shared_ptr<JxRecordListController>& page, int row) {
        return std::dynamic_pointer_cast<JxRecordCell>(page->tableView()->cellForRow(IndexPath{0, row}));
    }
    // An unconnected label becomes a text of its own, so it shows up in the comparison at its
    // position instead of crashing the run. A null cell gives an empty list.
    static std::vector<std::string> texts(const std::shared_ptr<JxRecordCell>& cell) {
        std::vector<std::string> out;
        if (cell)
            for (const auto& label : cell->labels()) out.push_back(label ? label->text() : "<unbound>");
        return out;
    }
    // Expected dates are reckoned from the shared clock, so they move with the day of the run:
    // day(-3) is 3 × 86400 seconds back, day(6) six days ahead, both in local time.
    static std::string day(int offset) {
        return CalendarClock::formatLocal(CalendarClock::shared().now() + offset * 86400.0, "%Y-%m-%d");
    }
    // A null cell, a cell without the tagged button and a hidden button all count as not shown.
    // Scroll the row into sight first, so that a false answer speaks of the button.
    static bool payButtonShown(const std::shared_ptr<JxRecordCell>& cell) {
        auto button = cell ? cell->viewWithTag(JxCostListCell::kPayButtonTag) : nullptr;
        return button && !button->isHidden();
    }
    // The row has to be on screen, as its cell is used without a null check. The second of advance
    // lets the new page arrive on top; the result is null if another kind of page stands there, so
    // callers assert it.
    std::shared_ptr<JxCostWebViewViewController> payPageFor(const std::shared_ptr<CostViewController>& costs, int row) {
        auto button = cellAt(costs, row)->viewWithTag(JxCostListCell::kPayButtonTag);
        EXPECT_TRUE(driver().tap(button)) << screen();
        driver().advance(1.0);
        return std::dynamic_pointer_cast<JxCostWebViewViewController>(top());
    }
};

TEST_F(RecordsTest, ExamsShowEachKeyInItsLabelAndComeFromTheCacheOnTheNextVisit) {
    auto exams = openList<JxExamListController>("JxExamListController");
    EXPECT_EQ(exams->title(), "考试查询");
    ASSERT_EQ(exams->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(exams->tableView()->isHidden());
    EXPECT_EQ(texts(cellAt(exams, 1)),
              (std::vector<std::string>{"K2-0522", "科目二", day(-3), day(6), "东湾训练场", "08:30"}));
    auto sent = standin().requestsFor("jx/getExamList");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("strStuId"), kStudent);

    driver().goBack();
    driver().advance(1.0);
    // open() and not openList(), because waiting for replies would hide whether the busy sign had
    // come up at all.
    auto again = open<JxExamListController>("JxExamListController");
    EXPECT_FALSE(busyShown()) << "answered from memory inside the ask";
    EXPECT_EQ(again->tableView()->numberOfRowsInSection(0), 3);
    // The requests were not cleared between the visits, so a count still at 1 proves that the
    // second visit sent nothing.
    EXPECT_EQ(standin().requestsFor("jx/getExamList").size(), 1u);
}

TEST_F(RecordsTest, ABrokenExamsReplyIsToldAsAFailureAndAskedAgainOnTheNextVisit) {
    for (const char* broken : {R"({"status":"200","result":"garbage"})", R"({"status":"200","result":{"message":"x"}})",
                               R"({"status":"200","result":{"array":["K2-0522"]}})"}) {
        SCOPED_TRACE(broken);
        // The pass before ended with a good reply, which the cache could hand to the next visit.
        // Clearing the requests as well lets the count below cover this pass alone.
        DataCacheManager::getInstance().idleAll();
        standin().clearRequests();
        answer("getExamList", broken);
        auto exams = openList<JxExamListController>("JxExamListController");
        EXPECT_EQ(toast(), "考试查询失败!") << "a failure, not an empty list";
        EXPECT_EQ(exams->tableView()->numberOfRowsInSection(0), 0);
        driver().goBack();
        driver().advance(4.0);

        // Puts the usual answers back in place of the broken one, so the second visit can succeed.
        standin::installJxTeams(standin());
        auto again = openList<JxExamListController>("JxExamListController");
        EXPECT_EQ(again->tableView()->numberOfRowsInSection(0), 3);
        // One request for the broken reply and one for the good one: had the broken reply been
        // kept, the count would have stayed at 1.
        EXPECT_EQ(standin().requestsFor("jx/getExamList").size(), 2u);
        driver().goBack();
        driver().advance(4.0);
    }
}

TEST_F(RecordsTest, AnEmptyListHidesTheExamAndFeeTablesButNotTheRides) {
    const std::string empty = R"({"status":"200","result":{"array":[]}})";
    answer("getExamList", empty);
    answer("getCostList", empty);
    answer("getBusList", empty);

    auto exams = openList<JxExamListController>("JxExamListController");
    EXPECT_TRUE(exams->tableView()->isHidden());
    EXPECT_EQ(toast(), "查不到与您相关的考试信息!");
    driver().goBack();
    driver().advance(4.0);

    auto costs = openList<CostViewController>("CostViewController");
    EXPECT_TRUE(costs->tableView()->isHidden());
    EXPECT_EQ(toast(), "查不到与您相关的费用信息!");
    driver().goBack();
    // The wait lets the fee message go away. The rides are expected to show no toast, and a
    // message left over from this page would fail that check.
    driver().advance(4.0);

    auto rides = openList<JxBcViewController>("JxBcViewController");
    EXPECT_FALSE(rides->tableView()->isHidden());
    EXPECT_EQ(toast(), "");
}

TEST_F(RecordsTest, FeesShowTheirTotalsAndAPayButtonOnlyWhereMoneyIsOwed) {
    auto costs = openList<CostViewController>("CostViewController");
    EXPECT_EQ(costs->title(), "缴费管理");
    // The three totals agree with each other: 1900.00 due less 450.00 paid leaves 1450.00 owed.
    EXPECT_EQ(costs->noticeLabel()->text(), "应收:1900.00 实收:450.00 未收:1450.00");
    EXPECT_EQ(standin().requestsFor("jx/getCostList").at(0).field("strStuId"), kStudent);
    ASSERT_EQ(costs->tableView()->numberOfRowsInSection(0), 3);
    auto first = cellAt(costs, 0);
    EXPECT_EQ(texts(first).at(8), "1200.00");
    EXPECT_TRUE(payButtonShown(first));
    // rows further down come into sight (and reuse cells) as the list scrolls
    driver().scroll(costs->tableView(), Point{0, 332});
    EXPECT_FALSE(payButtonShown(cellAt(costs, 1)));
    driver().scroll(costs->tableView(), Point{0, 664});
    EXPECT_TRUE(payButtonShown(cellAt(costs, 2)));
    // Back up from row 2, whose button is shown, to row 1, which owes nothing. This is the
    // direction in which a cell could bring a visible button along.
    driver().scroll(costs->tableView(), Point{0, 332});
    EXPECT_FALSE(payButtonShown(cellAt(costs, 1))) << "a reused cell hides the button of its earlier row";
}

TEST_F(RecordsTest, OnlyAPositiveOwedTextShowsThePayButton) {
    auto cell = std::dynamic_pointer_cast<JxCostListCell>(InterfaceFile::firstTopLevelObject("JxCostListCell").view);
    ASSERT_TRUE(cell);
    // Only text that reads as a number above zero counts. "12.50" shows the button, while the
    // number 5 does not, although it is positive, because it is not text.
    struct Case {
        Value owing;
        bool shown;
    } cases[] = {{"12.50", true}, {"0.00", false}, {"0", false}, {"-3", false}, {"", false},
                 {"abc", false}, {Value(), false}, {Value(5), false}, {Value::array(), false}};
    for (const auto& c : cases) {
        auto record = Value::dictionary();
        record.set("owemon", c.owing);
        // An empty record goes in before each case, so the cell also meets a record without the
        // key and the case's answer has to come from its own record.
        cell->setData(Value::dictionary());
        cell->setData(record);
        EXPECT_EQ(payButtonShown(cell), c.shown) << c.owing.description();
    }
}

TEST_F(RecordsTest, MissingTotalsShowEmptyText) {
    answer("getCostList", R"({"status":"200","result":{"array":[{"owemon":"1"}]}})");
    auto costs = openList<CostViewController>("CostViewController");
    EXPECT_EQ(costs->noticeLabel()->text(), "应收: 实收: 未收:");
    // The new answer is set before going back, and the second visit shows it without the cache
    // being idled. The number 12 is written out as text, while null and an array both become empty
    // text.
    answer("getCostList", R"({"status":"200","result":{"array":[],"totlecost":{"ysmon":12,"ssmon":null,"wsmon":[1]}}})");
    driver().goBack();
    auto second = openList<CostViewController>("CostViewController");
    EXPECT_EQ(second->noticeLabel()->text(), "应收:12 实收: 未收:");
}

TEST_F(RecordsTest, PayOpensTheSchoolsPaymentPageForThatItem) {
    auto costs = openList<CostViewController>("CostViewController");
    auto pay = payPageFor(costs, 0);
    ASSERT_TRUE(pay) << screen();
    EXPECT_EQ(pay->title(), "网上支付");
    const std::string root = Settings::shared().webServiceBaseUrl();
    EXPECT_EQ(pay->url(), root + "/jx/pay.jsp?strId=F20240101&strSumXS=12&strStuId=S2024001&webUrl=" + urlEncode(root));
    // Both conditions are needed: the view can be idle before the text has come, and text can be
    // there while the page still loads.
    ASSERT_TRUE(waitFor([&] { return !pay->webView()->isLoading() && !pay->webView()->pageText().empty(); }));
    EXPECT_NE(pay->webView()->pageText().find("F20240101"), std::string::npos) << pay->webView()->pageText();
    auto seen = standin().requestsFor("jx/pay.jsp");
    ASSERT_EQ(seen.size(), 1u);
    // The address carries this value encoded; the server's side sees it decoded, equal to the
    // plain root again.
    EXPECT_EQ(seen[0].field("webUrl"), root);
}

TEST_F(RecordsTest, ThePaymentAddressEncodesEachValue) {
    // Each value holds characters that mean something in an address. Unencoded, "&strId=9" would
    // add a second strId field and "#top" would cut the query short.
    seedSchoolLogin(jxLoginInfo(), "林 晓&strId=9", "http://school.example/ws/?a=1&b=2#top");
    auto record = Value::dictionary();
    record.set("strId", "F/1+2");
    // A bare "+" would be decoded as a space, giving "F/1 2".
    record.set("totalTime", 12);
    const std::string address = JxCostListCell::payAddress(record);
    // The first "?" ends the path. The one inside webUrl comes later and has to be encoded.
    const size_t query = address.find('?');
    ASSERT_NE(query, std::string::npos);
    // The page is asked for at the base address from Settings, while webUrl carries the school's
    // own address from the login.
    EXPECT_EQ(address.substr(0, query), Settings::shared().webServiceBaseUrl() + "/jx/pay.jsp");
    EXPECT_EQ(standin::parseUrlEncoded(address.substr(query + 1)),
              (standin::Fields{{"strId", "F/1+2"}, {"strSumXS", "12"}, {"strStuId", "林 晓&strId=9"},
                               {"webUrl", "http://school.example/ws/?a=1&b=2#top"}}));
}

TEST_F(RecordsTest, OnlyLinksThatStartWithTheBridgeLeaveAndOnlyForWebAddresses) {
    // The page is never opened; its web view callback is called directly, so no link is really
    // loaded.
    auto pay = std::make_shared<JxCostWebViewViewController>();
    WebView web;
    struct Case {
        std::string link;
        bool loadsHere;
        std::string opened;  // in the system browser; "" for nothing
    } cases[] = {
        {"appinterface://https//pay.example/cashier?o=1", false, "https://pay.example/cashier?o=1"},
        {"appinterface://http//pay.example/bank", false, "http://pay.example/bank"},
        {"appinterface://https://pay.example/x", false, "https://pay.example/x"},
        {"appinterface://javascript:alert(1)", false, ""},
        {"appinterface://tel:10086", false, ""},
        {"appinterface://", false, ""},
        {"appinterface://https//", false, ""},
        {"appinterface://https//user@/x", false, ""},  // no host
        {"AppInterface://https//pay.example/a", false, "https://pay.example/a"},  // a scheme has no case
        // the bridge text or a scheme without its colon somewhere later is an ordinary link
        {"http://school.example/pay.jsp?next=appinterface://https//evil.example", true, ""},
        {"https://school.example/help?u=https//x", true, ""},
        {"http://school.example/APPINTERFACE://https//x", true, ""},
    };
    // The opened addresses are cleared for each case; otherwise a link that opens nothing would be
    // compared with the address of an earlier case.
    for (const auto& c : cases) {
        Application::shared().clearOpenedURLs();
        EXPECT_EQ(pay->webViewShouldStartLoadWithRequest(web, c.link, WebViewNavigationType::LinkClicked), c.loadsHere)
            << c.link;
        const auto& opened = Application::shared().openedURLs();
        EXPECT_EQ(opened.empty() ? std::string() : opened.back(), c.opened) << c.link;
    }
}

TEST_F(RecordsTest, ThePaymentSitesLinkOpensTheSystemBrowserAndThePageStays) {
    auto costs = openList<CostViewController>("CostViewController");
    auto pay = payPageFor(costs, 0);
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitFor([&] { return !pay->webView()->isLoading() && !pay->webView()->links().empty(); }));
    const std::string pageUrl = pay->webView()->URL();
    std::string bridge;
    for (const auto& link : pay->webView()->links())
        if (link.text == "支付宝支付") bridge = link.url;
    // rfind with position 0 tests only the start of the text. If no link had the wanted label,
    // bridge is empty and the test stops here.
    ASSERT_EQ(bridge.rfind("appinterface://https//", 0), 0u) << bridge;
    Application::shared().clearOpenedURLs();
    ASSERT_TRUE(driver().followLink(pay->webView(), bridge));
    driver().advance(0.5);
    const std::string host = standin().baseUrl().substr(std::string("http://").size());
    EXPECT_EQ(Application::shared().openedURLs(),
              std::vector<std::string>{"https://" + host + "/paysite/pay?order=F20240101"});
    EXPECT_EQ(pay->webView()->URL(), pageUrl);
}

TEST_F(RecordsTest, RidesShowEachKeyInItsLabel) {
    auto rides = openList<JxBcViewController>("JxBcViewController");
    EXPECT_EQ(rides->title(), "班车记录");
    ASSERT_EQ(rides->tableView()->numberOfRowsInSection(0), 3);
    auto cell = std::dynamic_pointer_cast<JxBcCell>(cellAt(rides, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(texts(cell), (std::vector<std::string>{"王建国", "闽D·J3321", "一号线", "晴屿火车站", day(-8), "07:30",
                                                     "08:00-11:00", "科目二场内"}));
    // The list of texts fixes the order of the labels; this ties the key "busno" to its own label.
    EXPECT_EQ(cell->busInfo()["busno"].text(), "闽D·J3321");
    // The whole form is compared, so a field sent in addition to the student's number would fail
    // too.
    EXPECT_EQ(standin().requestsFor("jx/getBusList").at(0).form,
              (standin::Fields{{"strStuId", kStudent}}));
}

// The name opens the page, and the action names its request for answer() and setFault(), without
// the "jx/" that the recorded requests carry. An empty failure text means that the page shows no
// toast.
struct ListPage {
    const char* name;
    const char* action;
    const char* failure;  // toast of a failed request
};
const ListPage kListPages[] = {
    {"JxExamListController", "getExamList", "考试查询失败!"},
    {"CostViewController", "getCostList", "费用查询失败!"},
    {"JxBcViewController", "getBusList", ""},
};

TEST_F(RecordsTest, AFailedRequestTellsTheUserAndLeavesTheListEmpty) {
    for (const auto& page : kListPages) {
        for (const Fault& fault : {Fault{.notJson = true}, Fault{.dropConnection = true}}) {
            SCOPED_TRACE(std::string(page.name) + (fault.notJson ? " not JSON" : " dropped"));
            standin().setFault(page.action, fault);
            auto list = openList<JxRecordListController>(page.name);
            ASSERT_TRUE(list);
            EXPECT_EQ(toast(), page.failure);
            EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
            driver().goBack();
            driver().advance(4.0);
        }
        // The faults are cleared once the page has been through both, before the next page takes
        // its turn.
        standin().clearFaults();
    }
}

// What an exam row shows besides its "busno", so that a record serves every list.
constexpr const char* kExamFields =
    R"("examtype":"科目一","examregdate":"2026-12-01","examdate":"2026-12-20","examadr":"考场","begtime":"09:00")";

TEST_F(RecordsTest, DragsOnALongListBringItsLastRowIntoSightOnBothScreens) {
    // One body serves all three lists. Row 1 has the busno "闽D·1", the examname "考试1" and the
    // ysmon "1", followed by the exam fields, without which the cache would refuse the record.
    // Every row but the first is preceded by a comma.
    const std::string thirty = R"({"status":"200","result":{"array":[)" + [] {
        std::string rows;
        for (int i = 1; i <= 30; ++i)
            rows += std::string(i > 1 ? "," : "") + R"({"busno":"闽D·)" + std::to_string(i) + R"(","examname":"考试)" +
                    std::to_string(i) + R"(","ysmon":")" + std::to_string(i) + R"(",)" + kExamFields + "}";
        return rows;
    }() + R"(],"totlecost":{"ysmon":"30","ssmon":"0","wsmon":"30"}}})";
    for (double height : {480.0, 568.0}) {
        // The height is set before the lists are opened, so each is laid out for that screen from
        // the start.
        qy::testing::useScreenHeight(driver(), height);
        for (const auto& page : kListPages) {
            SCOPED_TRACE(std::string(page.name) + " on " + std::to_string(int(height)));
            DataCacheManager::getInstance().idleAll();
            answer(page.action, thirty);
            auto list = openList<JxRecordListController>(page.name);
            ASSERT_TRUE(list);
            ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 30);
            EXPECT_TRUE(qy::testing::dragToLastRow(driver(), list->tableView())) << screen();
            driver().goBack();
            driver().advance(1.0);
        }
    }
}

TEST_F(RecordsTest, RepliesOfAnyShapeLeaveTheListsStanding) {
    const std::string huge = R"({"status":"200","result":{"array":[)" + [] {
        std::string rows;
        for (int i = 0; i < 2000; ++i)
            rows += std::string(i ? "," : "") + R"({"busno":")" + std::to_string(i) + R"(",)" + kExamFields + "}";
        return rows;
    }() + "]}}";
    // A row is counted for each element of the array, whatever its kind: [1,"x",null,[2]] gives 4
    // rows in the fees and the rides, but 0 in the exams, where the cache refuses the reply.
    struct Shape {
        std::string body;
        int rows;
        int cachedRows;  // through the reply cache (the exams), which refuses records without the exam's fields
    } shapes[] = {
        {"[1,2,3]", 0, 0},
        {R"({"result":{"array":[{"busno":"x"}]}})", 0, 0},  // no envelope
        {R"({"status":"200","result":"array"})", 0, 0},
        {R"({"status":"200","result":{"array":{"busno":"x"}}})", 0, 0},
        {R"({"status":"200","result":{"array":[1,"x",null,[2]]}})", 4, 0},
        {R"({"status":"200","result":{"array":[{"busno":17,"examdate":{"a":1},"owemon":true,"totlecost":5}],"totlecost":"x"}})", 1, 0},
        {huge, 2000, 2000},
    };
    for (const auto& page : kListPages) {
        for (const auto& shape : shapes) {
            // Only the first 80 bytes name the case, as the body with 2000 records would flood the
            // message.
            SCOPED_TRACE(std::string(page.name) + " " + shape.body.substr(0, 80));
            DataCacheManager::getInstance().idleAll();
            answer(page.action, shape.body);
            auto list = openList<JxRecordListController>(page.name);
            ASSERT_TRUE(list);
            const bool cached = std::string(page.action) == "getExamList";
            EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), cached ? shape.cachedRows : shape.rows);
            // Scrolling and reading the screen make the cells take in the odd values. Nothing is
            // compared here; it is enough that the page survives it.
            driver().scroll(list->tableView(), Point{0, 400});
            driver().screenText();
            driver().goBack();
            driver().advance(4.0);
        }
    }
}

TEST_F(RecordsTest, AReplyForAClosedListShowsNothing) {
    // The reply is held until it is released, and it is one that an open fee list would answer
    // with a failure toast. Silence at the end therefore means that the closed page stayed quiet.
    standin().setFault("getCostList", Fault{.notJson = true, .hold = true});
    open<CostViewController>("CostViewController");
    driver().goBack();
    driver().advance(1.0);
    // the reply comes once the list has gone
    ASSERT_TRUE(waitForHeld("getCostList"));
    standin().releaseReplies("getCostList");
    ASSERT_TRUE(waitForQuiet());
    // The toast may only be checked after the late reply has been worked off, or its absence would
    // prove nothing.
    driver().runUntilIdle();
    EXPECT_EQ(toast(), "");
}

TEST_F(RecordsTest, ATimedOutRequestTellsTheUser) {
    // Set before the page opens, so that its request runs under the short limit. The held reply is
    // never released, so it is the timeout that ends the request.
    limitTimeouts();
    standin().setFault("getCostList", Fault{.dropConnection = true, .hold = true});
    auto costs = open<CostViewController>("CostViewController");
    EXPECT_TRUE(busyShown());
    ASSERT_TRUE(waitFor([] { return toast() == "费用查询失败!"; }));
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(costs->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
