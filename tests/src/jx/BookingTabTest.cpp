// The lesson-booking tab: the date, coach and hour choices, the result list, and replies
// that come late or in any shape.

#include "jx/JxYyViewController.h"
#include "tests/src/jx/JxBookFixture.h"

namespace qy::testing {
namespace {

using platform::Value;

class BookingTabTest : public JxBookTest {
protected:
    // Puts the standard booking actions back before the base class tears down, so that a lambda
    // one test added does not answer the next test.
    void TearDown() override {
        standin::installJxBooking(standin());  // actions a test replaced
        JxBookTest::TearDown();
    }
    // The date's two lists arrive by separate requests, so both are waited for before a test picks
    // from either. The wait uses EXPECT because an ASSERT cannot stand in a function that returns
    // a value; the page is returned even when the wait failed.
    std::shared_ptr<JxYyViewController> openBooking() {
        auto page = openTab<JxYyViewController>();
        EXPECT_TRUE(waitFor([&] { return page->times().count() > 0 && page->teachers().count() > 0; })) << screen();
        return page;
    }
    // Opens a selector row's sheet and picks a row by its title.
    bool pick(const std::shared_ptr<JxYySelectPickerCell>& row, const std::string& title) {
        // A row that cannot be tapped gives false before any sheet is looked for. The half seconds
        // let the sheet open and close, and the answer tells whether the title was found in it.
        // The sheet's own cancel button is picked the same way, by its title.
        if (!driver().tap(row)) return false;
        driver().advance(0.5);
        const bool picked = driver().tapAlertButton(title);
        driver().advance(0.5);
        return picked;
    }
    // The row text starts with its number, counted from 1, so comparing the whole vector checks
    // the order as well as the content.
    std::vector<std::string> results(const std::shared_ptr<JxYyViewController>& page) {
        std::vector<std::string> out;
        for (size_t i = 0; i < page->resultList().count(); ++i) out.push_back(page->resultText(int(i)));
        return out;
    }
};

TEST_F(BookingTabTest, TheFirstDateIsChosenAtOnceAndAsksItsCoachesAndHours) {
    auto page = openBooking();
    EXPECT_EQ(page->title(), "预约练车");
    EXPECT_EQ(page->dateCell()->second()->text(), day(0));
    // The form is compared as JSON text, so an extra, missing or reordered key fails the test, not
    // just a wrong value.
    EXPECT_EQ(lastForm("jx/getTeacher").toJson(), R"({"strDate":")" + day(0) + R"(","strTeamName":"一队"})");
    EXPECT_EQ(lastForm("jx/getTime"), lastForm("jx/getTeacher"));
    EXPECT_FALSE(page->tableView1()->isVisibleOnScreen());  // no results yet
    driver().advance(1.0);  // the indicator fades out after the last list
    EXPECT_FALSE(busyShown());

    // without a team the date goes alone
    resetLoginState();
    logIn("场内训练");
    auto stuInfo = jxLoginInfo()["stuInfo"];
    // The removal is made through a local value but must reach the login record itself: the page
    // opened next is expected to send no team.
    stuInfo.remove("teamName");
    nav()->popViewController(false);
    auto again = openBooking();
    EXPECT_EQ(lastForm("jx/getTeacher").toJson(), R"({"strDate":")" + day(0) + R"("})");
    ASSERT_TRUE(pick(again->timeCell(), "9:00"));
    // The names differ by one letter: getTeacher and getTime load a date's own lists, while
    // getTeachers asks for the coaches of a chosen hour and getTimes for the hours of a chosen
    // coach.
    ASSERT_TRUE(waitForRequests("jx/getTeachers", 1));
    EXPECT_EQ(lastForm("jx/getTeachers").toJson(), R"({"strTime":"9:00","strDate":")" + day(0) + R"("})");
}

TEST_F(BookingTabTest, ACoachListsHoursAndAnHourListsCoachesEachClearingTheOther) {
    auto page = openBooking();
    ASSERT_TRUE(pick(page->jlCell(), "王建国")) << screen();
    ASSERT_TRUE(waitFor([&] { return page->resultList().count() > 0; }));
    EXPECT_EQ(lastForm("jx/getTimes").toJson(), R"({"strTeaNo":"T01","strDate":")" + day(0) + R"("})");
    EXPECT_TRUE(page->byTeacher());
    // A five-character hour is shown as a range of one hour, so 08:00 becomes 08:00-09:00 and
    // 23:00 wraps to 00:00. The short 9:00 gets no range.
    EXPECT_EQ(results(page), (std::vector<std::string>{"1、08:00-09:00", "2、9:00", "3、10:30-11:30", "4、14:00-15:00",
                                                       "5、23:00-00:00"}));
    EXPECT_TRUE(page->tableView1()->isVisibleOnScreen());
    EXPECT_TRUE(driver().findText("5、23:00-00:00")) << screen();

    // the hour sheet shows ranges and a short hour as it is
    ASSERT_TRUE(driver().tap(page->timeCell()));
    driver().advance(0.5);
    EXPECT_TRUE(driver().findText("08:00-09:00")) << screen();
    EXPECT_TRUE(driver().findText("9:00")) << screen();
    ASSERT_TRUE(driver().tapAlertButton("08:00-09:00"));
    // The count alone could be met by the coach's hours still in the list, so the wait also needs
    // byTeacher to have turned false.
    ASSERT_TRUE(waitFor([&] { return !page->byTeacher() && page->resultList().count() > 0; }));
    EXPECT_EQ(page->jlCell()->second()->text(), "");
    EXPECT_EQ(page->timeCell()->second()->text(), "08:00-09:00");
    // The row shows 08:00-09:00 but only the start, 08:00, is sent. The team key is strTeamname
    // here and strTeamName in getTeacher's form; the exact comparison holds both spellings.
    EXPECT_EQ(lastForm("jx/getTeachers").toJson(),
              R"({"strTime":"08:00","strDate":")" + day(0) + R"(","strTeamname":"一队"})");
    EXPECT_EQ(results(page), (std::vector<std::string>{"1、王建国", "2、李秀英"}));

    // a new date clears both choices and the results
    ASSERT_TRUE(pick(page->dateCell(), day(2)));
    // These are checked before waiting for any reply: the clearing belongs to the pick itself, not
    // to the arrival of the new date's lists.
    EXPECT_EQ(page->timeCell()->second()->text(), "");
    EXPECT_EQ(page->resultList().count(), 0u);
    EXPECT_FALSE(page->tableView1()->isVisibleOnScreen());
    ASSERT_TRUE(waitFor([&] { return page->teachers().count() > 0 && page->times().count() > 0; }));
    // The first getTime went out when the page opened, and the second belongs to the new date.
    ASSERT_TRUE(waitForRequests("jx/getTime", 2));
    EXPECT_EQ(lastForm("jx/getTime")["strDate"].stringValue(), day(2));
}

TEST_F(BookingTabTest, CancellingASheetKeepsTheDateTheCoachAndTheResults) {
    auto page = openBooking();
    ASSERT_TRUE(pick(page->jlCell(), "王建国")) << screen();
    ASSERT_TRUE(waitFor([&] { return page->resultList().count() > 0; }));
    const auto before = results(page);
    // Taken after the coach's hours have come, so anything above this number was caused by a
    // cancelled sheet.
    const size_t asked = standin().requests().size();
    for (const auto& row : {page->dateCell(), page->jlCell(), page->timeCell()}) {
        SCOPED_TRACE(row->first() ? row->first()->text() : std::string("row"));
        ASSERT_TRUE(pick(row, "取消")) << screen();
        EXPECT_EQ(page->dateCell()->second()->text(), day(0));
        EXPECT_EQ(page->jlCell()->second()->text(), "王建国");
        EXPECT_TRUE(page->byTeacher());
        EXPECT_EQ(results(page), before);
        EXPECT_TRUE(page->tableView1()->isVisibleOnScreen());
    }
    // A request sent with a delay would have gone out within this second, so the count below
    // covers it too.
    driver().advance(1.0);
    EXPECT_EQ(standin().requests().size(), asked);  // nothing asked again
}

// Both halves hold back the reply to the first choice, make a second choice that is answered at
// once, and then let the old reply go. What the page shows must not change.
TEST_F(BookingTabTest, ALateAnswerForAnEarlierChoiceIsDropped) {
    // the first coach's hours come late
    standin().addAction("jx", "getTimes", [](const standin::Request& r) {
        auto t = Value::dictionary();
        // The hour depends on the coach asked for, 07:00 for T01 and 16:00 for another, so the
        // list tells whose reply filled it.
        t.set("time", r.field("strTeaNo") == "T01" ? "07:00" : "16:00");
        t.set("id", "slot-" + r.field("strTeaNo"));
        auto result = Value::dictionary();
        result.set("array", Value::array({t}));
        return result;
    });
    // Only requests with this coach number are held; the second coach's goes straight through.
    standin().holdReplies("jx/getTimes", {{"strTeaNo", "T01"}});
    auto page = openBooking();
    ASSERT_TRUE(pick(page->jlCell(), "王建国"));
    // The second pick must wait until the first request is really out, or there would be no late
    // answer to drop.
    ASSERT_TRUE(waitForHeld("jx/getTimes"));
    ASSERT_TRUE(pick(page->jlCell(), "李秀英"));
    ASSERT_TRUE(waitFor([&] { return page->resultList().count() > 0; }));
    EXPECT_EQ(results(page), (std::vector<std::string>{"1、16:00-17:00"}));
    standin().releaseReplies("jx/getTimes");
    // Nothing in flight means the released reply has been delivered, and the pump lets its handler
    // run. Without both, the check below could pass before the late reply had its chance.
    ASSERT_TRUE(waitFor([&] { return DataCacheManager::getInstance().inFlightCount() == 0; }));
    pump();
    EXPECT_EQ(results(page), (std::vector<std::string>{"1、16:00-17:00"}));
    EXPECT_EQ(page->jlCell()->second()->text(), "李秀英");

    // and the same for a day's lists when the date changes before they arrive
    standin().addAction("jx", "getTeacher", [](const standin::Request& r) {
        auto c = Value::dictionary();
        // The name carries the date it was asked for, which is how the wait below knows the lists
        // of day(2) from those of the first date or of day(1).
        c.set("name", "教练" + r.field("strDate"));
        c.set("no", "X");
        auto result = Value::dictionary();
        result.set("array", Value::array({c}));
        return result;
    });
    standin().holdReplies("jx/getTeacher", {{"strDate", day(1)}});
    ASSERT_TRUE(pick(page->dateCell(), day(1)));
    ASSERT_TRUE(waitForHeld("jx/getTeacher"));
    ASSERT_TRUE(pick(page->dateCell(), day(2)));
    ASSERT_TRUE(waitFor([&] { return page->teachers().count() > 0 && page->teachers()[0]["name"].stringValue() == "教练" + day(2); }));
    standin().releaseReplies("jx/getTeacher");
    ASSERT_TRUE(waitFor([&] { return DataCacheManager::getInstance().inFlightCount() == 0; }));
    pump();
    EXPECT_EQ(page->teachers()[0]["name"].stringValue(), "教练" + day(2));
}

TEST_F(BookingTabTest, RepliesOfAnyShapeLeaveEmptyListsAndAFailedDateListSaysSo) {
    // The four shapes are a bare array, an envelope without a result, a list that is a string, and
    // a result that is an array instead of a record.
    const char* shapes[] = {R"([1,2])", R"({"status":"200"})", R"({"status":"200","result":{"array":"x"}})",
                            R"({"status":"200","result":[]})"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        const Value reply = Value::fromJson(shape);
        for (const char* action : {"getDate", "getTeacher", "getTime"})
            standin().addReplyAction("jx", action, [reply](const standin::Request&) { return standin::Reply::json(reply); });
        DataCacheManager::getInstance().idleAll();
        auto page = openTab<JxYyViewController>();
        ASSERT_TRUE(waitForRequests("jx/getDate", 1));
        pump();
        // The tap itself may succeed or not; what must not happen is a sheet opening with no
        // coaches to offer.
        EXPECT_FALSE(driver().tap(page->jlCell()) && driver().hasAlert());
        nav()->popViewController(false);
        // Without this the next shape's wait for one getDate would be met by the request of this
        // one.
        standin().clearRequests();
    }

    // a list holding what are not records is no date list: told, and nothing to pick
    const Value odd = Value::fromJson(R"({"status":"200","result":{"array":[7,null,{"date":[]},{"date":"2026-03-10"}]}})");
    standin().addReplyAction("jx", "getDate", [odd](const standin::Request&) { return standin::Reply::json(odd); });
    DataCacheManager::getInstance().idleAll();
    auto oddPage = openTab<JxYyViewController>();
    ASSERT_TRUE(waitFor([] { return toast() == "查询预约日期出错!"; })) << screen();
    EXPECT_EQ(oddPage->dates().count(), 0u);
    EXPECT_EQ(oddPage->dateCell()->second()->text(), "");
    nav()->popViewController(false);
    driver().advance(4.0);  // the toast is gone before the next one is awaited

    standin::installJxBooking(standin());
    DataCacheManager::getInstance().idleAll();
    standin::Fault dead;
    dead.dropConnection = true;
    standin().setFault("jx/getDate", dead);
    auto page = openTab<JxYyViewController>();
    ASSERT_TRUE(waitFor([] { return toast() == "查询预约日期出错!"; })) << screen();
    driver().advance(1.0);  // the page's indicator fades out after its failed ask
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(page->selectedDate(), Value());
    EXPECT_FALSE(driver().tap(page->dateCell()) && driver().hasAlert());
}

TEST_F(BookingTabTest, AMalformedDateListIsToldAndNotKeptForTheRestOfTheRun) {
    // no envelope at all, and an envelope whose result lacks the list
    for (const char* bad : {R"({"message":"ok"})", R"({"status":"200","result":{"success":"0"}})"}) {
        SCOPED_TRACE(bad);
        // Starts the count afresh for each bad reply, so the total of 2 below means one ask on
        // opening and one from the tap.
        standin().clearRequests();
        DataCacheManager::getInstance().idleAll();
        const Value reply = Value::fromJson(bad);
        standin().addReplyAction("jx", "getDate", [reply](const standin::Request&) { return standin::Reply::json(reply); });
        auto page = openTab<JxYyViewController>();
        ASSERT_TRUE(waitFor([] { return toast() == "查询预约日期出错!"; })) << screen();
        EXPECT_EQ(page->dates().count(), 0u);

        // The service answers properly again: a tap on the empty date row asks anew.
        standin::installJxBooking(standin());
        // Lets the error toast run out, so that the empty toast expected below speaks for the
        // second ask.
        driver().advance(4.0);
        ASSERT_TRUE(driver().tap(page->dateCell()));
        ASSERT_TRUE(waitFor([&] { return page->dates().count() > 0; })) << screen();
        EXPECT_EQ(page->dateCell()->second()->text(), day(0));
        EXPECT_EQ(toast(), "");
        EXPECT_EQ(count("jx/getDate"), 2u);
        nav()->popViewController(false);
    }

    // And a tab opened later is not answered with the bad reply.
    standin().addReplyAction("jx", "getDate", [](const standin::Request&) {
        return standin::Reply::json(Value::fromJson(R"({"message":"ok"})"));
    });
    DataCacheManager::getInstance().idleAll();
    auto first = openTab<JxYyViewController>();
    // The last pass of the loop cleared the requests and then made two, so this tab's ask is the
    // third.
    ASSERT_TRUE(waitForRequests("jx/getDate", 3));
    pump();
    nav()->popViewController(false);
    standin::installJxBooking(standin());
    // idleAll is not called between these two openings: the later tab must get its dates even
    // though the last date reply was the bad one.
    auto later = openTab<JxYyViewController>();
    ASSERT_TRUE(waitFor([&] { return later->dates().count() > 0; })) << screen();
}

TEST_F(BookingTabTest, AResultRowOpensTheConfirmationWithTheChosenSlot) {
    auto page = openBooking();
    ASSERT_TRUE(pick(page->jlCell(), "张海峰"));
    ASSERT_TRUE(waitFor([&] { return page->resultList().count() > 0; }));
    // Section 0, row 1 is the second hour of this coach. The same index is used on resultList
    // below to find the record whose id must be sent.
    ASSERT_TRUE(driver().tapRow(page->tableView1(), 0, 1));
    driver().advance(1.0);
    auto confirm = topConfirm();
    ASSERT_TRUE(confirm) << screen();
    EXPECT_TRUE(confirm->is());
    ASSERT_TRUE(waitForRequests("jx/checkPrecontract", 1));
    const Value check = lastForm("jx/checkPrecontract");
    EXPECT_EQ(check["strTeaNo"].stringValue(), "T03");
    EXPECT_EQ(check["strTime"].stringValue(), "14:00");
    EXPECT_EQ(check["strDate"].stringValue(), day(0));
    EXPECT_EQ(check["strId"].stringValue(), page->resultList()[1]["id"].stringValue());
    EXPECT_EQ(confirm->timeCell()->second()->text(), "14:00-15:00");
}

}  // namespace
}  // namespace qy::testing
