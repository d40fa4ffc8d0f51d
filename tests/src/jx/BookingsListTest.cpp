// The bookings tab and the student page: the booking cells, cancelling from either, the
// quiet re-asks, the nearest booking, the birthday page and the see-all switch.

#include "jx/JxYyQueryViewController.h"
#include "jx/MyInfoViewController.h"
#include "platform/view/NavigationItem.h"
#include "tests/harness/Reach.h"
#include "tests/src/jx/JxBookFixture.h"

namespace qy::testing {
namespace {

using platform::Value;

// Covers two pages fed by the same getPrecontractList action. A test either uses the four sample
// bookings or gives its own through answerList, then reads cells, row frames and sent forms.
// Bookings made with booking carry no shuttle fields unless the test adds them.
class BookingsListTest : public JxBookTest {
protected:
    void TearDown() override {
        standin::installJxBooking(standin());
        JxBookTest::TearDown();
    }
    // Waits for at least one booking, so tests about empty lists or failed asks open the tab
    // directly instead.
    std::shared_ptr<JxYyQueryViewController> openList() {
        auto page = openTab<JxYyQueryViewController>();
        EXPECT_TRUE(waitFor([&] { return page->preYyList().count() > 0; })) << screen();
        return page;
    }
    // The cell of a booking, its row scrolled into view first.
    static std::shared_ptr<PreconstractListCell> cellOf(const std::shared_ptr<JxYyQueryViewController>& page, size_t i) {
        // The table holds cells only for rows in view, so the row is scrolled in and laid out
        // before its cell is asked for. The jump is not animated, which leaves nothing to wait
        // for.
        page->tableView()->scrollToRow(platform::IndexPath{0, int(i)}, platform::TableViewScrollPosition::None, false);
        page->tableView()->layoutIfNeeded();
        return page->cellForBooking(i);
    }
    void answerList(const Value& bookings) {
        // The lambda keeps its own bookings value, since it is called after this method has
        // returned. It goes on answering until it is replaced or the standard actions are
        // installed again.
        standin().addAction("jx", "getPrecontractList", [bookings](const standin::Request&) {
            auto r = Value::dictionary();
            r.set("array", bookings);
            return r;
        });
    }
    // State 1 gives a cell with a cancel button and state 0 one without. The coach's name contains
    // the id, so a cell's text tells which booking it shows.
    static Value booking(const std::string& id, const std::string& date, const std::string& state = "1") {
        auto b = Value::dictionary();
        b.set("id", id);
        b.set("teaName", "教练" + id);
        b.set("preDate", date);
        b.set("preTime", "08:00");
        b.set("preType", "场内训练");
        b.set("preState", state);
        return b;
    }
};

TEST_F(BookingsListTest, EachBookingIsAnOpenCellWithItsShuttleAndCancelButton) {
    auto page = openList();
    EXPECT_EQ(page->title(), "预约查询");
    EXPECT_EQ(lastForm("jx/getPrecontractList").toJson(), R"({"strStuId":"S2024002"})");
    ASSERT_EQ(page->preYyList().count(), 4u);
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    const double heights[] = {104, 104, 178, 104};  // the third takes the shuttle
    // The first booking lies on yesterday's date and has no cancel button.
    const bool cancellable[] = {false, true, true, true};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto cell = cellOf(page, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), heights[i]);
        EXPECT_FALSE(cell->isExpand());
        EXPECT_EQ(cell->indexTag(), int(i));
        EXPECT_EQ(cell->jxPre()->isHidden(), !cancellable[i]);
        // The height the page reports to the table must agree with the frame the cell really has.
        EXPECT_EQ(page->tableViewHeightForRow(page->tableView(), platform::IndexPath{0, int(i)}), heights[i]);
    }
    EXPECT_EQ(cellOf(page, 2)->bcLuxian()->text(), "火车站—训练场");
    EXPECT_EQ(cellOf(page, 2)->bcFcsj()->text(), "07:10");
    EXPECT_EQ(cellOf(page, 0)->jxDate()->text(), day(-1));
    EXPECT_TRUE(driver().findText("王建国")) << screen();

    // a tap on the title strip changes nothing
    const auto first = cellOf(page, 0);
    // The point is given in the cell's own coordinates and converted to the window's, because the
    // driver taps by window position.
    driver().tapAt(first->convertPointToView(platform::Point{100, 10}, nullptr));
    EXPECT_EQ(first->frame().height(), 104);

    // an empty list after a full one leaves no rows
    answerList(Value::array());
    nav()->popViewController(false);
    // The same page object comes back still holding its four bookings, so the empty reply has to
    // replace the old list rather than leave it standing.
    openTabs({page});
    ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 2));
    pump();
    EXPECT_EQ(page->preYyList().count(), 0u);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(BookingsListTest, DragsOnALongBookingListBringItsLastBookingIntoSightOnBothScreens) {
    // some bookings cannot be cancelled, some take the shuttle: a cell reused for another row
    // shows that row's booking only
    auto bookings = Value::array();
    for (int i = 1; i <= 30; ++i) {
        // The cycles of 4 and 3 mix all the cases: booking 12 has a shuttle and no cancel button,
        // 3 has both, 4 has neither, and 1 has just the button.
        auto b = booking("L" + std::to_string(i), day(i), i % 4 == 0 ? "0" : "1");
        if (i % 3 == 0) {
            b.set("busLine", "线路" + std::to_string(i));
            b.set("busstation", "站" + std::to_string(i));
            b.set("beginTime", "07:10");
        }
        bookings.append(b);
    }
    answerList(bookings);
    auto showsItsOwnBooking = [&](const std::shared_ptr<JxYyQueryViewController>& page) {
        // Only visible rows are checked, since the others have no cell. For row 11, n is 12: the
        // button must be hidden, the shuttle texts set and the height 178. Rows without a shuttle
        // must show empty texts, which catches words left over from a reused cell.
        for (const auto& ip : page->tableView()->indexPathsForVisibleRows()) {
            const int n = ip.row + 1;
            SCOPED_TRACE(n);
            auto cell = page->cellForBooking(size_t(ip.row));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->jxJl()->text(), "教练L" + std::to_string(n));
            EXPECT_EQ(cell->jxDate()->text(), day(n));
            EXPECT_EQ(cell->jxPre()->isHidden(), n % 4 == 0);
            EXPECT_EQ(cell->bcLuxian()->text(), n % 3 == 0 ? "线路" + std::to_string(n) : "");
            EXPECT_EQ(cell->bcZhandian()->text(), n % 3 == 0 ? "站" + std::to_string(n) : "");
            EXPECT_EQ(cell->indexTag(), ip.row);
            EXPECT_EQ(cell->frame().height(), n % 3 == 0 ? 178 : 104);
        }
    };
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        useScreenHeight(driver(), height);
        auto page = openTab<JxYyQueryViewController>();
        ASSERT_TRUE(waitFor([&] { return page->preYyList().count() == 30; })) << screen();
        showsItsOwnBooking(page);
        EXPECT_TRUE(dragToLastRow(driver(), page->tableView())) << screen();
        showsItsOwnBooking(page);
        // Even on the taller screen, rows at least 104 high allow no more than about seven in
        // sight, so a count near 30 would mean cells are not reused.
        EXPECT_LT(page->tableView()->visibleCells().size(), 10u) << "cells for the rows in view only";
        // its cancel button is reached
        auto last = page->cellForBooking(29);
        // Index 29 is booking 30. It is not a multiple of 4, so it has a cancel button to tap.
        ASSERT_TRUE(last) << screen();
        EXPECT_TRUE(driver().tap(last->jxPre())) << screen();
        driver().advance(1.0);
        nav()->popToRootViewController(false);
    }
}

TEST_F(BookingsListTest, CancellingABookingOpensTheCancelPageAndTheListComesBackWithoutIt) {
    auto page = openList();
    ASSERT_TRUE(driver().tap(cellOf(page, 3)->jxPre())) << screen();
    driver().advance(1.0);
    auto cancel = topConfirm();
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->is());
    // The button becomes enabled once the check has been answered with a yes; a tap before that
    // would not cancel.
    ASSERT_TRUE(waitFor([&] { return cancel->button1()->isEnabled(); }));
    const Value check = lastForm("jx/checkPrecontract");
    EXPECT_EQ(check["strId"].stringValue(), "B903");
    EXPECT_EQ(check["strDate"].stringValue(), day(3));
    EXPECT_EQ(check["strTime"].stringValue(), "16:00");
    ASSERT_TRUE(driver().tap("取消预约"));
    ASSERT_TRUE(waitFor([] { return toast() == "取消预约成功！"; }));
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    // Going back makes the list appear again, and that appearance sends the second ask.
    ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 2));
    ASSERT_TRUE(waitFor([&] { return page->preYyList().count() == 3; })) << screen();
    for (const auto& b : page->preYyList().items()) EXPECT_NE(b["id"].stringValue(), "B903");
}

TEST_F(BookingsListTest, FailedAsksAreRepeatedFourTimesInTheTabsLife) {
    standin::Fault dead;
    dead.dropConnection = true;
    standin().setFault("jx/getPrecontractList", dead);
    auto page = openTab<JxYyQueryViewController>();
    // Five requests are the first ask and its four repeats.
    ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 5));
    pump();
    // Gives a sixth request time to show itself before the exact count is taken.
    driver().advance(1.0);
    pump();
    EXPECT_EQ(count("jx/getPrecontractList"), 5u);
    EXPECT_EQ(toast(), "获取预约信息失败");  // once the re-asks are spent
    EXPECT_FALSE(busyShown());
    // each later appearance still asks once, without re-asks
    nav()->popViewController(false);
    // The page object is the same, so its re-asks stay used up: this appearance adds one request,
    // not five.
    openTabs({page});
    ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 6));
    pump();
    EXPECT_EQ(count("jx/getPrecontractList"), 6u);

    // a reply without an envelope says so
    standin().clearFaults();
    standin().addReplyAction("jx", "getPrecontractList", [](const standin::Request&) {
        return standin::Reply::json(Value::fromJson(R"({"result":{"array":[]}})"));
    });
    nav()->popViewController(false);
    openTabs({page});
    ASSERT_TRUE(waitFor([] { return toast() == "获取预约信息失败"; }));
}

TEST_F(BookingsListTest, TheStudentPageShowsTheRecordAndTheNearestBookingFromTomorrowOn) {
    auto page = openTab<MyInfoViewController>();
    ASSERT_TRUE(waitFor([&] { return !page->nearPreInfo().isNull(); })) << screen();
    EXPECT_EQ(page->title(), "我的信息");
    EXPECT_EQ(page->nearPreInfo()["id"].stringValue(), "B902");  // today's does not count once the day began
    EXPECT_TRUE(page->tableView1()->isVisibleOnScreen());
    EXPECT_EQ(page->tableView()->frame().y(), 162);
    // The pairs are row index and expected value. Both row functions are static and are called
    // without the page, so they draw on the login record rather than on the loaded bookings.
    const std::pair<int, std::string> rows[] = {{0, "王一帆"}, {2, "场内训练"}, {3, "一队"}, {9, "2"}};
    for (const auto& [row, value] : rows) EXPECT_EQ(MyInfoViewController::rowValue(row), value) << row;
    EXPECT_EQ(MyInfoViewController::rowLabel(3), "团       队:");
    EXPECT_TRUE(driver().findText("场内训练")) << screen();

    struct Case { std::vector<Value> list; std::string nearest; };
    // The first case skips yesterday and today and takes the earlier of two later days. The second
    // list is out of order and has two bookings on the same day, where the first listed wins. The
    // third passes over a date that cannot be read and shows that state 0 still counts. The last
    // has nothing after today.
    const Case cases[] = {
        {{booking("a", day(-1)), booking("b", day(0)), booking("c", day(3)), booking("d", day(5))}, "c"},
        {{booking("e", day(4)), booking("f", day(2)), booking("g", day(2))}, "f"},
        {{booking("h", "明天"), booking("i", day(1), "0")}, "i"},
        {{booking("j", day(-3)), booking("k", day(0))}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nearest);
        answerList(Value::array(c.list));
        nav()->popViewController(false);
        auto again = openTab<MyInfoViewController>();
        ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 1));
        pump();
        // With no nearest booking the id reads as an empty string, so one comparison serves both
        // outcomes.
        EXPECT_EQ(again->nearPreInfo()["id"].stringValue(), c.nearest);
        EXPECT_EQ(again->tableView1()->isHidden(), c.nearest.empty());
        EXPECT_EQ(again->nearLabel()->isHidden(), c.nearest.empty());
        // The student rows start at 162 below the booking section and move up to 2 when that
        // section is hidden.
        EXPECT_EQ(again->tableView()->frame().y(), c.nearest.empty() ? 2 : 162);
        standin().clearRequests();
    }
}

TEST_F(BookingsListTest, ADragOnTheStudentRowsScrollsThePageUntilTheLastRowIsSeen) {
    struct Case {
        double height;
        bool booking;
    };
    for (const Case c : {Case{480, true}, Case{480, false}, Case{568, true}, Case{568, false}}) {
        SCOPED_TRACE(std::to_string(int(c.height)) + (c.booking ? " with a booking" : " without a booking"));
        useScreenHeight(driver(), c.height);
        // Set only for the cases without a booking; the standard actions are put back at the end
        // of each pass, so the next case starts with the sample bookings.
        if (!c.booking) answerList(Value::array());
        auto page = openTab<MyInfoViewController>();
        ASSERT_TRUE(waitForRequests("jx/getPrecontractList", 1));
        pump();
        // The room for the rows differs by 160 points between the two layouts, so the case must
        // really have the layout it names before anything is dragged.
        ASSERT_EQ(page->tableView1()->isHidden(), !c.booking);
        auto rows = page->tableView();
        for (int row : {8, 9}) {  // 开心学车, 安全教育
            SCOPED_TRACE(row);
            // The drag is repeated until the row's whole rectangle can be seen; a row that shows
            // only in part is not enough.
            EXPECT_TRUE(dragUpUntil(
                driver(), [&] { return std::static_pointer_cast<platform::View>(rows); },
                [&] { return seenWhole(driver(), *rows, rows->rectForRow(platform::IndexPath{0, row})); }))
                << screen();
        }
        nav()->popViewController(false);
        standin::installJxBooking(standin());
        standin().clearRequests();
    }
}

TEST_F(BookingsListTest, TheStudentPageSaysWhenTheBookingsCannotBeHad) {
    // This fault gives a reply that is not JSON and the other drops the connection. The page must
    // say the same for both.
    standin::Fault timeOut;
    timeOut.notJson = true;
    standin::Fault dead;
    dead.dropConnection = true;
    for (const auto& fault : {timeOut, dead}) {
        // Both faults give the same text, so a toast left from the first would satisfy the second
        // wait.
        ToastView::me()->hidden();
        standin().setFault("jx/getPrecontractList", fault);
        auto page = openTab<MyInfoViewController>();
        ASSERT_TRUE(waitFor([] { return toast() == "获取预约信息失败"; })) << screen();
        EXPECT_TRUE(page->nearPreInfo().isNull());
        EXPECT_EQ(MyInfoViewController::rowValue(0), "王一帆");
        nav()->popViewController(false);
    }
}

TEST_F(BookingsListTest, SeeAllSwitchesTabsAsATapWouldSoCancellingThereWorks) {
    for (int pages : {3, 4}) {
        SCOPED_TRACE(pages);
        auto info = std::make_shared<MyInfoViewController>();
        auto list = std::make_shared<JxYyQueryViewController>();
        // the tab bar's layouts: with the booking tab the bookings are third, else second
        std::vector<std::shared_ptr<platform::ViewController>> tabs = {info, list, std::make_shared<BaseTabViewController>()};
        // The insertion moves the bookings from index 1 to index 2, so a switch to a fixed index
        // would fail in one of the two layouts.
        if (pages == 4) tabs.insert(tabs.begin() + 1, std::make_shared<BaseTabViewController>());
        auto bar = openTabs(tabs);
        ASSERT_TRUE(waitFor([&] { return !info->nearPreInfo().isNull(); }));
        ASSERT_TRUE(driver().tap("查看全部")) << screen();
        driver().advance(1.0);
        // Compares the page object itself, which holds in either layout; the bar's title must
        // follow the switch as well.
        EXPECT_EQ(bar->selectedViewController(), list);
        EXPECT_EQ(bar->title(), "预约查询");
        ASSERT_TRUE(waitFor([&] { return list->preYyList().count() > 0; }));
        // The cancel page has to open from the list reached by the switch, which would fail if
        // only the visible tab had changed.
        ASSERT_TRUE(driver().tap(cellOf(list, 1)->jxPre()));
        driver().advance(1.0);
        ASSERT_TRUE(topConfirm()) << screen();
        nav()->popToRootViewController(false);
    }
}

TEST_F(BookingsListTest, CancellingTheNearestBookingFromTheStudentPage) {
    auto page = openTab<MyInfoViewController>();
    ASSERT_TRUE(waitFor([&] { return !page->nearPreInfo().isNull(); }));
    ASSERT_TRUE(driver().tap("取消预约")) << screen();
    driver().advance(1.0);
    auto cancel = topConfirm();
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(waitForRequests("jx/checkPrecontract", 1));
    // The id sent must be that of the nearest booking shown on the page, B902 in the sample data.
    EXPECT_EQ(lastForm("jx/checkPrecontract")["strId"].stringValue(), "B902");
    EXPECT_FALSE(cancel->is());
}

TEST_F(BookingsListTest, TheBirthdayPageOpensOnTheFirstAppearanceOnly) {
    auto stuInfo = jxLoginInfo()["stuInfo"];
    // The change must reach the login record, because the page opened next reads the flag from
    // there.
    stuInfo.set("ifBirthday", "Y");
    auto page = openTab<MyInfoViewController>();
    driver().advance(1.0);
    EXPECT_EQ(top()->title(), "祝您生日快乐") << screen();
    // Going back is the page's second appearance, with the flag still Y; isshow is what then keeps
    // the birthday page from opening again.
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    EXPECT_TRUE(page->isshow());
    EXPECT_NE(top()->title(), "祝您生日快乐");

    stuInfo.set("ifBirthday", "N");
    nav()->popViewController(false);
    // This is a new page that has shown nothing yet, so here it is the N alone that keeps the
    // birthday page away.
    openTab<MyInfoViewController>();
    driver().advance(1.0);
    EXPECT_NE(top()->title(), "祝您生日快乐");
}

}  // namespace
}  // namespace qy::testing
