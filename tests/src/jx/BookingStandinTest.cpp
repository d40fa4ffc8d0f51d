// The stand-in's lesson-booking actions: days from today, hours with their slot ids, one
// student per slot, bookings that are added and cancelled, and the bookings list.

#include "platform/core/CalendarClock.h"
#include "tests/standin/StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::CalendarClock;
using platform::Value;

class BookingStandinTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        CalendarClock::shared().setNow(*CalendarClock::fromLocal(2026, 3, 10, 9, 30));
    }
    void TearDown() override {
        // The clock is shared by the process, so a fixed time left in place would carry over into
        // later tests.
        CalendarClock::shared().useRealTime();
        StandinTest::TearDown();
    }
    // Unwraps the reply's "result"; the single-answer actions are read from it directly, while
    // list() goes one level deeper to "array".
    Value result(const std::string& action, const Fields& form = {}) {
        return json(post(root() + "jx/" + action, form))["result"];
    }
    Value list(const std::string& action, const Fields& form = {}) { return result(action, form)["array"]; }
    static std::vector<std::string> texts(const Value& list, const char* key) {
        std::vector<std::string> out;
        for (const auto& item : list.items()) out.push_back(item[key].stringValue());
        return out;
    }
};

TEST_F(BookingStandinTest, DatesStartTodayAndEachDayHasCoachesAndHours) {
    const auto dates = texts(list("getDate"), "date");
    // Today counts as the first day, so seven days run from the 10th to the 16th.
    ASSERT_EQ(dates.size(), 7u);
    EXPECT_EQ(dates.front(), "2026-03-10");
    EXPECT_EQ(dates.back(), "2026-03-16");

    const auto hours = texts(list("getTime", {{"strDate", "2026-03-11"}, {"strTeamName", "一队"}}), "date");
    // Hours are compared as text, and their spelling is uneven: "08:00" has a leading zero and
    // "9:00" has none.
    for (const char* hour : {"08:00", "9:00", "23:00"})
        EXPECT_NE(std::find(hours.begin(), hours.end(), hour), hours.end()) << hour;
    EXPECT_EQ(list("getTeacher", {{"strDate", "2026-03-11"}}).count(), 3u);
    // a day outside the booking window has nothing
    EXPECT_EQ(list("getTime", {{"strDate", "2026-03-09"}}).count(), 0u);
    // The two dates tried lie just outside the window, one day before its first day and one day
    // after its last.
    EXPECT_EQ(list("getTeacher", {{"strDate", "2026-03-17"}}).count(), 0u);

    const Value times = list("getTimes", {{"strTeaNo", "T01"}, {"strDate", "2026-03-11"}});
    ASSERT_GT(times.count(), 0u);
    EXPECT_FALSE(times[0]["id"].stringValue().empty());
    // The team field is spelled strTeamname for this action but strTeamName for getTime above. Two
    // of the day's three coaches are expected for this team and hour.
    const Value coaches = list("getTeachers", {{"strTime", "9:00"}, {"strDate", "2026-03-11"}, {"strTeamname", "一队"}});
    EXPECT_EQ(texts(coaches, "no"), (std::vector<std::string>{"T01", "T03"}));
}

TEST_F(BookingStandinTest, ASlotHoldsOneStudentAndACancelledSlotIsFreeAgain) {
    const Value slot = list("getTeachers", {{"strTime", "08:00"}, {"strDate", "2026-03-12"}})[0];
    const Fields book = {{"strStuId", "S1"}, {"strId", slot["id"].stringValue()}, {"strTeaNo", "T01"},
                         {"strDate", "2026-03-12"}, {"strTime", "08:00"}, {"strBusId", "2"},
                         {"strStuName", "甲"}, {"strState", "预约"}, {"strStage", "场内训练"}};
    EXPECT_EQ(result("checkPrecontract", book)["success"].stringValue(), "Y");
    EXPECT_EQ(result("precontract", book)["success"].stringValue(), "Y");

    Fields other = book;
    // Fields keeps its entries in order and strStuId is the first in book, so this changes only
    // the student; moving that entry would change another field.
    other[0].second = "S2";
    // The check explains a refusal in words, while the booking itself answers a plain "N".
    const std::string refusal = result("checkPrecontract", other)["success"].stringValue();
    EXPECT_NE(refusal, "Y");
    EXPECT_NE(refusal, "N");  // a text the page shows
    EXPECT_EQ(result("precontract", other)["success"].stringValue(), "N");

    Value mine;
    const Value bookings = list("getPrecontractList", {{"strStuId", "S1"}});
    // Students also start with a sample booking on this date, so more than one can match; the last
    // match is kept.
    for (const auto& b : bookings.items())
        if (b["preDate"].stringValue() == "2026-03-12") mine = b;
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine["teaName"].stringValue(), "王建国");
    EXPECT_EQ(mine["preState"].stringValue(), "1");
    EXPECT_FALSE(mine["busLine"].stringValue().empty());
    EXPECT_FALSE(mine["busstation"].stringValue().empty());
    EXPECT_FALSE(mine.has("teaNo"));

    // A cancel goes to the same two actions as a booking. strState tells them apart, and strId is
    // now the id of the booking taken from the list, not that of the slot.
    const Fields cancel = {{"strStuId", "S1"}, {"strId", mine["id"].stringValue()}, {"strDate", "2026-03-12"},
                           {"strTime", "08:00"}, {"strState", "取消预约"}};
    EXPECT_EQ(result("checkPrecontract", cancel)["success"].stringValue(), "Y");
    EXPECT_EQ(result("precontract", cancel)["success"].stringValue(), "Y");
    EXPECT_EQ(result("precontract", cancel)["success"].stringValue(), "N");  // already gone
    // The form refused earlier is accepted unchanged, which shows that the cancel released the
    // slot itself and not just the entry in the first student's list.
    EXPECT_EQ(result("checkPrecontract", other)["success"].stringValue(), "Y");
}

TEST_F(BookingStandinTest, EveryStudentStartsWithTheSampleBookingsAroundToday) {
    const Value bookings = list("getPrecontractList", {{"strStuId", "anyone"}});
    EXPECT_EQ(texts(bookings, "preDate"),
              (std::vector<std::string>{"2026-03-09", "2026-03-10", "2026-03-12", "2026-03-13"}));
    // Yesterday's booking has state "0" and those from today on have "1"; the cancel tried below
    // is for the first of them, the one with "0".
    EXPECT_EQ(texts(bookings, "preState"), (std::vector<std::string>{"0", "1", "1", "1"}));
    // With no student id the list is empty, so the sample bookings are given only to a named
    // student.
    EXPECT_EQ(list("getPrecontractList").count(), 0u);
    // a booking that may not be cancelled is refused
    const Fields cancelPast = {{"strStuId", "anyone"}, {"strId", bookings[0]["id"].stringValue()}, {"strState", "取消预约"}};
    EXPECT_NE(result("checkPrecontract", cancelPast)["success"].stringValue(), "Y");
    EXPECT_EQ(texts(list("getBus"), "id"), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace qy::standin::test
