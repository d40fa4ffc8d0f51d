// Module "jx" of the stand-in: the school list, the school login with its refusals, the
// coach photos beneath each school's address and the student look-ups other actions use.

#include <ctime>

#include "platform/core/CalendarClock.h"
#include "standin/Jx.h"
#include "StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::CalendarClock;
using platform::Value;

// Adds short forms of the two jx requests to the common fixture. The tests take school addresses
// from the served list because these contain the port of the running server.
class JxModuleTest : public StandinTest {
protected:
    void TearDown() override {
        // The clock is shared by the whole process. If a test left it fixed, later tests would run
        // on that date.
        CalendarClock::shared().useRealTime();
        StandinTest::TearDown();
    }
    Value schoolList() { return json(post(root() + "/jx/getSchools"))["result"]["array"]; }
    std::string schoolUrl(size_t i) { return schoolList()[i]["wsUrl"].stringValue(); }
    // The address selects the school, so the same user and password succeed or fail depending on
    // wsUrl.
    Value login(const std::string& user, const std::string& password, const std::string& wsUrl) {
        return json(post(root() + "/jx/jxLogin", {{"user", user}, {"password", password}, {"wsUrl", wsUrl}}))["result"];
    }
};

TEST_F(JxModuleTest, SchoolsAreThreeWithTheirNumbersAndAddressesOnTheStandin) {
    Value list = schoolList();
    ASSERT_EQ(list.count(), 3u);
    // The sample list mixes types on purpose: the first number is the text "1", the second the
    // number 2. The type is checked first because stringValue() gives text for both and would hide
    // the difference.
    EXPECT_TRUE(list[0]["scId"].isText());
    EXPECT_EQ(list[0]["scId"].text(), "1");
    EXPECT_TRUE(list[1]["scId"].isNumber());
    EXPECT_EQ(list[1]["scId"].intValue(), 2);
    EXPECT_FALSE(list[2].has("wsUrl"));
    // The third school has no address, so the loop stops after two.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i]["wsUrl"].stringValue().rfind(server.baseUrl() + "/jxws/", 0), 0u) << i;
        EXPECT_FALSE(list[i]["schoolName"].stringValue().empty());
    }
    // The common demo account's school is one of the list.
    Value common = json(post(root() + "/common/login", {{"userName", "linxiao"}, {"password", "Qy#demo1"}}))["result"];
    EXPECT_EQ(common["jxLogin"]["jxWsUrl"].stringValue(), list[0]["wsUrl"].stringValue());
    // Ties the two modules together: the student number from the common login must exist in the jx
    // data, or that account could not use the school's actions.
    EXPECT_TRUE(jxStudent(server, common["userinfo"]["str3"].stringValue()));
}

TEST_F(JxModuleTest, LoginGivesTheStageAndStudentOrRefusesWithText) {
    struct Case {
        std::string user, password;
        size_t school;
        bool success;
        std::string stage;  // "-" for no stage record
    };
    // The third column is the index in the school list, not the school's number. "-" marks a
    // successful login whose reply must have no "state" at all, while refused rows leave the stage
    // empty because it is not looked at.
    const Case cases[] = {
        {"S2024001", "Jx#demo1", 0, true, "科目二"},
        {"S2024002", "Jx#demo2", 0, true, "场内训练"},
        {"S2024003", "Jx#demo3", 0, true, "场外训练满意度调查"},
        {"S2024004", "Jx#demo4", 1, true, "科目一"},
        {"S2024005", "Jx#demo5", 1, true, "-"},
        {"S2024006", "Jx#demo6", 1, true, "场外训练"},
        {"S2024001", "wrong", 0, false, ""},
        {"S2024001", "Jx#demo1", 1, false, ""},  // a student of another school
        {"S2024007", "Jx#demo7", 0, false, ""},  // the school's own refusal
        {"nobody", "Jx#demo1", 0, false, ""},
        {"", "", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + " at school " + std::to_string(c.school));
        Value r = login(c.user, c.password, schoolUrl(c.school));
        if (!c.success) {
            EXPECT_EQ(r["loginSuccess"].stringValue(), "N");
            EXPECT_FALSE(r["errorString"].stringValue().empty());
            continue;
        }
        EXPECT_EQ(r["loginSuccess"].stringValue(), "Y");
        if (c.stage == "-")
            EXPECT_FALSE(r.has("state"));
        else
            EXPECT_EQ(r["state"]["state"].stringValue(), c.stage);
        EXPECT_FALSE(r["stuInfo"]["stuName"].stringValue().empty());
        EXPECT_FALSE(r.toJson().find("pbkdf2") != std::string::npos);
    }
    // The loop only asks for some text. Here the exact wording is compared, to show that the
    // school's own message reaches the app unchanged.
    EXPECT_EQ(login("S2024007", "Jx#demo7", schoolUrl(0))["errorString"].stringValue(), "该学员已结业，账号已停用，请联系驾校");
    // The user and password are right, but the address, though beneath /jxws/, belongs to no
    // listed school.
    EXPECT_EQ(login("S2024001", "Jx#demo1", server.baseUrl() + "/jxws/elsewhere")["loginSuccess"].stringValue(), "N");
}

TEST_F(JxModuleTest, OneStudentHasNoTeamAndOneHasHisBirthdayByTheCalendarClock) {
    auto when = CalendarClock::fromLocal(2026, 3, 14, 9);
    ASSERT_TRUE(when);
    // With the clock fixed, the birthday and date results below do not depend on the day the test
    // runs.
    CalendarClock::shared().setNow(*when);
    EXPECT_EQ(jxDate(0), "2026-03-14");
    // 17 days lead from 14 March to 31 March, so the 18th lands on 1 April and shows that the
    // month carries over.
    EXPECT_EQ(jxDate(18), "2026-04-01");

    Value birthday = login("S2024005", "Jx#demo5", schoolUrl(1));
    EXPECT_EQ(birthday["stuInfo"]["ifBirthday"].stringValue(), "Y");
    Value noTeam = login("S2024003", "Jx#demo3", schoolUrl(0));
    EXPECT_FALSE(noTeam["stuInfo"].has("teamName"));
    EXPECT_EQ(noTeam["stuInfo"]["ifBirthday"].stringValue(), "N");

    // A dated birthday counts on its month and day only.
    updateJxStudent(server, "S2024004", [](Value& s) { s.set("birthday", "2003-03-14"); });
    EXPECT_EQ(login("S2024004", "Jx#demo4", schoolUrl(1))["stuInfo"]["ifBirthday"].stringValue(), "Y");
    CalendarClock::shared().advance(86400);
    EXPECT_EQ(login("S2024004", "Jx#demo4", schoolUrl(1))["stuInfo"]["ifBirthday"].stringValue(), "N");
}

TEST_F(JxModuleTest, CoachPhotosLieBeneathEachSchoolAddress) {
    for (size_t i = 0; i < 2; ++i) {
        // The client takes a path only, so the server's base address is cut off the front of the
        // school address.
        std::string path = schoolUrl(i).substr(server.baseUrl().size()) + "/photos/coach2.png";
        auto res = client->Get(path.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->body.rfind("\x89PNG", 0), 0u);
    }
    // In turn: an unknown school, an unknown photo, a known photo name without the "photos" part,
    // and the bare school address.
    for (const char* path : {"/jxws/elsewhere/photos/coach1.png", "/jxws/qingyu/photos/none.png", "/jxws/qingyu/coach1.png",
                             "/jxws/qingyu"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(JxModuleTest, LookUpsByStudentAndSchool) {
    EXPECT_EQ(jxSchoolOfStudent(server, "S2024006")["schoolName"].stringValue(), "东湾驾校");
    // The list holds this number as 2 and the look-up passes "2", so the comparison must go by
    // text.
    EXPECT_EQ(jxSchoolById(server, "2")["wsUrl"].stringValue(), server.baseUrl() + "/jxws/dongwan");
    // One school has no address. An empty one must match nothing instead of finding that school.
    EXPECT_FALSE(jxSchoolByUrl(server, ""));
    EXPECT_FALSE(jxStudent(server, "unknown"));
    EXPECT_FALSE(jxSchoolOfStudent(server, "unknown"));

    EXPECT_TRUE(updateJxStudent(server, "S2024003", [](Value& s) {
        // info refers to the same dictionary as the student's record, so setting a member on it
        // changes the stored data without putting it back; the look-up that follows depends on
        // this.
        Value info = s["stuInfo"];
        info.set("teamName", "二队");
    }));
    EXPECT_EQ(jxStudent(server, "S2024003")["stuInfo"]["teamName"].stringValue(), "二队");
    EXPECT_FALSE(updateJxStudent(server, "unknown", [](Value&) {}));

    // Sample data of any shape answers without a crash.
    server.setData("jx", Value("not a dictionary"));
    EXPECT_EQ(schoolList().count(), 0u);
    EXPECT_EQ(login("S2024001", "Jx#demo1", "x")["loginSuccess"].stringValue(), "N");
}

}  // namespace
}  // namespace qy::standin::test
