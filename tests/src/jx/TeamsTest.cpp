// Teams, the team detail page, joining, the team switch form and the coach page.

#include <gtest/gtest.h>

#include "jx/ChooseTeamViewController.h"
#include "jx/JxPageSupport.h"
#include "jx/JxYyCells.h"
#include "jx/TeacherInfoViewController.h"
#include "jx/TeamDetailViewController.h"
#include "jx/TeamParams.h"
#include "jx/UpdateTeamViewController.h"
#include "platform/view/Window.h"
#include "tests/src/jx/JxTeamFixture.h"
#include "ui/VrReflectionLayer.h"

using namespace platform;
using namespace qy;
using qy::standin::Fault;

namespace {

class TeamsTest : public qy::testing::JxTeamTest {
protected:
    // The list takes its sections from the team in the login record, so a test that needs another
    // login must call logIn first. The checks in here are EXPECT because gtest's ASSERT macros
    // only work in functions that return void.
    std::shared_ptr<ChooseTeamViewController> openTeams() {
        auto page = open<ChooseTeamViewController>("ChooseTeamViewController");
        EXPECT_TRUE(settleReplies());
        return page;
    }
    // Taps a row of the team list and waits for the detail page's replies.
    std::shared_ptr<TeamDetailViewController> openDetail(int section, int row) {
        EXPECT_TRUE(driver().tapRow(section, row)) << screen();
        driver().advance(1.0);
        EXPECT_TRUE(settleReplies());
        // The cast gives null when another page is on top, so callers assert the result before
        // using it.
        return std::dynamic_pointer_cast<TeamDetailViewController>(top());
    }
    static std::string valueText(const std::shared_ptr<TeamDetailViewController>& page, int row) {
        auto cell = std::dynamic_pointer_cast<JxYySelectPickerCell>(page->tableView()->cellForRow(IndexPath{0, row}));
        return cell && cell->second() ? cell->second()->text() : "<none>";
    }
    // Taps the detail page's button and waits for what it asked.
    void choose(const std::shared_ptr<TeamDetailViewController>& page) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still checks what the tap led to.
        ASSERT_TRUE(driver().tap(page->button())) << screen();
        EXPECT_TRUE(settleReplies());
        driver().advance(1.0);
    }
};

TEST_F(TeamsTest, AStudentWithATeamSeesItAloneAtTheTopAndWithoutAButton) {
    auto teams = openTeams();
    EXPECT_EQ(teams->title(), "团队");
    auto table = teams->tableView();
    // With an own team, section 0 holds that team and section 1 the others: openDetail(0, 0) is
    // 一队, openDetail(1, 0) is 二队 and openDetail(1, 1) is 三队. The other tests rely on these
    // positions.
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2) << "the own team is not listed again";
    EXPECT_EQ(teams->tableViewTitleForHeaderInSection(table, 0), "我的团队");
    EXPECT_EQ(teams->tableViewTitleForHeaderInSection(table, 1),
              std::string(ChooseTeamViewController::kHint) + "\n\n\n其他团队");
    EXPECT_NE(screen().find("二队"), std::string::npos) << screen();

    auto mine = openDetail(0, 0);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->teamName(), Value("一队"));
    EXPECT_TRUE(mine->isMy());
    EXPECT_TRUE(mine->button()->isHidden());
    EXPECT_GT(mine->tableView()->frame().y(), 0) << "below the bars, not under them";
    EXPECT_EQ(valueText(mine, 0), "一队");
    EXPECT_EQ(mine->teachers().count(), 3u);
}

TEST_F(TeamsTest, AStudentWithoutATeamSeesEveryTeamAndJoinsOne) {
    // The null team has to be in the record before the list opens. It leaves a single section with
    // all three teams, where row 1 is 二队.
    logIn("场外训练满意度调查", Value());
    auto teams = openTeams();
    ASSERT_EQ(teams->tableView()->numberOfSections(), 1);
    EXPECT_EQ(teams->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(teams->tableViewTitleForHeaderInSection(teams->tableView(), 0), "");

    auto second = openDetail(0, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->button()->currentTitle(), "选择该团队") << "the interface file's title";
    choose(second);
    // An ASSERT, because the next check indexes the first request and would read past an empty
    // list.
    ASSERT_EQ(standin().requestsFor("jx/insertTeam").size(), 1u);
    EXPECT_EQ(standin().requestsFor("jx/insertTeam")[0].form,
              (standin::Fields{{"strStuId", kStudent}, {"strTeamName", "二队"}}));
    EXPECT_EQ(toast(), "选择团队二队成功!");
    EXPECT_EQ(myTeam(), Value("二队"));

    // back on the list the new team is the own one
    driver().goBack();
    driver().advance(1.0);
    settleReplies();
    EXPECT_EQ(teams->tableView()->numberOfSections(), 2);
    EXPECT_EQ(teams->myTeam(), Value("二队"));
}

TEST_F(TeamsTest, RatesTakeTheirColoursOnlyInsideTheRange) {
    // No colour means the figure is left as it is. Ordinary rates are red up to 59.9, orange from
    // 60 to 70 inclusive and green at 70.5; booking rates run the other way, with 50 green, 80 to
    // 90 orange and 95 red. Zero, negative values and 120 get no colour in either direction they
    // are tried.
    struct Case {
        double v;
        bool booking;
        std::optional<Color> colour;
    } cases[] = {
        {59.9, false, jx::rateRed()},    {60, false, jx::rateOrange()},  {70, false, jx::rateOrange()},
        {70.5, false, jx::rateGreen()},  {100, false, jx::rateGreen()},  {0, false, std::nullopt},
        {120, false, std::nullopt},      {-5, false, std::nullopt},      {50, true, jx::rateGreen()},
        {80, true, jx::rateOrange()},    {85, true, jx::rateOrange()},   {90, true, jx::rateOrange()},
        {95, true, jx::rateRed()},       {0, true, std::nullopt},        {120, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jx::teamRateColor(c.v, c.booking), c.colour) << c.v << (c.booking ? " booking" : "");
}

TEST_F(TeamsTest, TheDetailPageColoursItsRowsAndAReusedRowForgetsAnEarlierColour) {
    auto teams = openTeams();
    auto first = openDetail(0, 0);  // 一队: 60 70 70.5 59.9, booking 80
    ASSERT_TRUE(first);
    // The expected colour is read from a freshly loaded cell instead of being written here, so a
    // change to the cell's own design does not break the test.
    const Color plain = JxYySelectPickerCell::load()->second()->textColor();
    auto colourOf = [](const std::shared_ptr<TeamDetailViewController>& page, int row) {
        auto cell = std::dynamic_pointer_cast<JxYySelectPickerCell>(page->tableView()->cellForRow(IndexPath{0, row}));
        return cell->second()->textColor();
    };
    // Row 0 is the name, and the figures follow from row 1: 60 is orange, 70.5 in row 3 green and
    // 59.9 in row 4 red. The 80 in row 5 is a booking rate and so orange; as an ordinary rate it
    // would be green.
    EXPECT_EQ(colourOf(first, 0), Color::gray());
    EXPECT_EQ(colourOf(first, 1), jx::rateOrange());
    EXPECT_EQ(colourOf(first, 3), jx::rateGreen());
    EXPECT_EQ(colourOf(first, 4), jx::rateRed());
    EXPECT_EQ(colourOf(first, 5), jx::rateOrange());

    // 二队 has 0 and 120, outside the range: the cells that showed coloured rates before
    // (the table reloads and reuses them) must show them plain
    first->tableView()->reloadData();
    auto figures = Value::dictionary();
    for (auto [k, v] : {std::pair{"inpassrate", "100"}, {"outpassrate", "0"}, {"intepassrate", "120"},
                        {"satisfied", ""}, {"preconrate", "abc"}})
        figures.set(k, v);
    // Installed before the second detail page opens, since that page asks for its figures on
    // opening. Only the 100 is inside the range, so row 1 alone is coloured; 0, 120, the empty
    // text and "abc" must all stay plain.
    standin().addAction("jx", "getTeamInfo", [figures](const standin::Request&) { return figures; });
    driver().goBack();
    driver().advance(1.0);
    auto second = openDetail(1, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(valueText(second, 2), "0");
    EXPECT_EQ(colourOf(second, 1), jx::rateGreen());
    for (int row : {2, 3, 4, 5}) EXPECT_EQ(colourOf(second, row), plain) << row;
    // The reload followed by a layout pass makes the table fill its rows again, so a colour left
    // on a reused cell would show up in the second round of checks.
    second->tableView()->reloadData();
    second->tableView()->layoutSubviews();
    for (int row : {2, 3, 4, 5}) EXPECT_EQ(colourOf(second, row), plain) << "after reuse, row " << row;
}

TEST_F(TeamsTest, MissingFiguresAndMembersAreToldAndAFailedListToo) {
    answer("getTeamInfo", R"({"status":"200","result":null})");
    // The lists entry is a string where an array belongs, so the reply parses well and fails only
    // when the members are read.
    answer("getTeamMember", R"({"status":"200","result":{"lists":"none"}})");
    auto teams = openTeams();
    auto detail = openDetail(1, 0);
    ASSERT_TRUE(detail);
    // members that are no list: a failure, not a team without members
    EXPECT_EQ(toast(), "获取团队信息服务请求失败!");
    EXPECT_FALSE(detail->teamDetailInfo());
    EXPECT_EQ(detail->tableViewTitleForHeaderInSection(detail->tableView(), 1), "");
    EXPECT_EQ(valueText(detail, 1), "");

    // The next row opened is 三队, and the message carries that name, so it cannot be mistaken for
    // the toast of the page before.
    standin().setFault("getTeamInfo", Fault{.dropConnection = true});
    driver().goBack();
    driver().advance(1.0);
    openDetail(1, 1);
    EXPECT_EQ(toast(), "获取团队三队的基本信息服务请求失败!");

    DataCacheManager::getInstance().idleAll();
    // Set before going back, because the list asks for the teams again when it returns to the
    // front, and that is the request which has to fail.
    standin().setFault("getTeaTeamNames", Fault{.notJson = true});
    driver().goBack();
    driver().advance(1.0);
    settleReplies();
    EXPECT_EQ(toast(), "查询团队失败!");
}

TEST_F(TeamsTest, ASwitchIsAskedForOpensTheFormAndASecondIsRefused) {
    auto teams = openTeams();
    auto detail = openDetail(1, 0);
    ASSERT_EQ(detail->button()->currentTitle(), "切换团队");
    choose(detail);
    auto form = std::dynamic_pointer_cast<UpdateTeamViewController>(top());
    ASSERT_TRUE(form) << screen();
    settleReplies();
    EXPECT_EQ(form->title(), "团队切换");
    EXPECT_EQ(form->newTeamName(), Value("二队"));
    EXPECT_EQ(form->oldTeamName(), Value("一队"));
    // The coaches offered are those of the team being left, not of the new one, since the reason
    // may be a complaint about one of them.
    EXPECT_EQ(form->selectedTeacher()["name"], Value("王建国")) << "the old team's first coach";
    EXPECT_NE(screen().find("一队"), std::string::npos);

    // the reason about a coach: the coach choice appears, the box grows
    ASSERT_TRUE(driver().tap("无可预约时间")) << screen();
    // This reason concerns a coach, so the form needs room for the coach button. With reason zero
    // the box is 135 high and the commit button stands at 178; here they are 268 and 310.
    ASSERT_TRUE(driver().tapAlertButton("教练服务态度差")) << screen();
    driver().advance(1.0);
    EXPECT_EQ(form->cResean(), "教练服务态度差");
    EXPECT_FALSE(form->jlButton()->isHidden());
    EXPECT_EQ(form->containView()->frame().height(), 268);
    EXPECT_EQ(form->commitButton()->frame().y(), 310);
    // the coach picker: the second coach
    ASSERT_TRUE(driver().tap(form->jlButton()));
    ASSERT_TRUE(driver().tapAlertButton("李秀英")) << screen();
    driver().advance(1.0);
    EXPECT_EQ(form->jlButton()->currentTitle(), "李秀英");

    // two taps while the first is out send one switch
    standin().holdReplies("updateTeam");
    ASSERT_TRUE(driver().tap(form->commitButton()));
    ASSERT_TRUE(waitForHeld("updateTeam"));
    driver().tap(form->commitButton());
    // Gives a second request the time to go out before the first is answered. Without it, a count
    // of one would prove little.
    driver().runUntilIdle();
    standin().releaseReplies("updateTeam");
    EXPECT_TRUE(settleReplies());
    driver().advance(1.0);
    auto sent = standin().requestsFor("jx/updateTeam");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form, (standin::Fields{{"strStuId", kStudent}, {"strReason", "教练服务态度差"}, {"strTeamNameNew", "二队"},
                                             {"strTeamNameOld", "一队"}, {"strTeaName", "李秀英"}}));
    EXPECT_EQ(top(), detail) << "back on the detail page";
    // The record changes only through the answered switch, and the detail page below is the same
    // object as before, not a new one.
    EXPECT_EQ(myTeam(), Value("二队"));

    // the switch used up the stored permission: the server is asked again and says no with
    // its own text
    standin().clearFaults();
    choose(detail);
    EXPECT_EQ(standin().requestsFor("jx/checkUpdateTeam").size(), 2u);
    EXPECT_EQ(toast(), "您已更换过一次团队，不能再次更换！");
    EXPECT_EQ(top(), detail);

    // a later run asks the server too
    driver().advance(4.0);
    DataCacheManager::getInstance().idleAll();
    choose(detail);
    // The counts add up over the whole test: one check opened the form, one followed the switch
    // and one follows the caches being idled.
    EXPECT_EQ(standin().requestsFor("jx/checkUpdateTeam").size(), 3u);
    EXPECT_EQ(toast(), "您已更换过一次团队，不能再次更换！");
    EXPECT_EQ(top(), detail);
}

// Nothing here keeps the join or switch page: the app alone decides how long it lives.
TEST_F(TeamsTest, AJoinAndASwitchAnsweredAfterTheirPageWasFreedStillChangeTheTeam) {
    logIn("场外训练满意度调查", Value());
    auto teams = openTeams();
    std::weak_ptr<platform::ViewController> gone;
    {
        // The block limits the life of this strong pointer. If it lived to the end of the test,
        // the page could never be freed and the expiry check below would fail.
        auto detail = openDetail(0, 1);
        ASSERT_TRUE(detail);
        standin().holdReplies("insertTeam");
        ASSERT_TRUE(driver().tap(detail->button()));
        ASSERT_TRUE(waitForHeld("insertTeam"));
        gone = detail;
    }
    driver().goBack();
    driver().advance(1.0);
    EXPECT_EQ(top(), teams);
    standin().releaseReplies("insertTeam");
    settleReplies();
    // Checked only after the answer has been handled, because the pending request may keep the
    // page until then.
    ASSERT_TRUE(gone.expired()) << "kept only for its outcome";
    EXPECT_EQ(myTeam(), Value("二队"));
    EXPECT_EQ(toast(), "选择团队二队成功!") << "told over the page in front";
    driver().advance(1.0);
    EXPECT_EQ(teams->tableView()->numberOfSections(), 2) << "the list below shows the new team";
    EXPECT_EQ(teams->myTeam(), Value("二队"));

    // now with a team: the switch to another one, its form closed before the answer
    driver().advance(4.0);
    settleReplies();
    auto detail = openDetail(1, 0);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->button()->currentTitle(), "切换团队");
    choose(detail);
    // Declared outside the block so that the name outlives the form, which must be released before
    // the answer comes.
    Value newTeam;
    {
        auto form = std::dynamic_pointer_cast<UpdateTeamViewController>(top());
        ASSERT_TRUE(form) << screen();
        settleReplies();
        newTeam = form->newTeamName();
        // If the new team were 二队 again, the team check at the end could not tell a switch that
        // worked from one that was lost.
        ASSERT_NE(newTeam, Value("二队"));
        standin().holdReplies("updateTeam");
        ASSERT_TRUE(driver().tap(form->commitButton()));
        ASSERT_TRUE(waitForHeld("updateTeam"));
        gone = form;
    }
    driver().goBack();
    driver().advance(1.0);
    EXPECT_EQ(top(), detail);
    standin().releaseReplies("updateTeam");
    settleReplies();
    ASSERT_TRUE(gone.expired()) << "kept only for its outcome";
    driver().advance(1.0);
    EXPECT_EQ(myTeam(), newTeam);
    // An answered switch normally closes its form. Here the form is already gone, and closing once
    // more would take the detail page away instead.
    EXPECT_EQ(top(), detail) << "the form that was left closes nothing";
    // the switch is used up here too: the next check asks the server, which refuses
    choose(detail);
    EXPECT_EQ(standin().requestsFor("jx/checkUpdateTeam").size(), 2u);
    EXPECT_EQ(toast(), "您已更换过一次团队，不能再次更换！");
    EXPECT_EQ(top(), detail);
}

// A join or switch answered after the person has logged in as another student belongs to the
// student who asked: the record now shown is the other student's and keeps its own team.
TEST_F(TeamsTest, AJoinOrSwitchAnsweredAfterAnotherStudentLoggedInLeavesThatStudentsTeam) {
    // Replaces both the team in the record and the student number, so the late answer meets
    // another student and not merely the same one with a changed team.
    const auto otherStudentLogsIn = [] {
        logIn("科目一", "三队");
        seedSchoolLogin(jxLoginInfo(), "S2024004", jxServiceUrl());
    };
    {
        SCOPED_TRACE("join");
        logIn("场外训练满意度调查", Value());
        auto teams = openTeams();
        auto detail = openDetail(0, 1);
        ASSERT_TRUE(detail);
        standin().holdReplies("insertTeam");
        ASSERT_TRUE(driver().tap(detail->button()));
        ASSERT_TRUE(waitForHeld("insertTeam"));
        otherStudentLogsIn();
        standin().releaseReplies("insertTeam");
        settleReplies();
        driver().advance(1.0);
        // 三队 is neither the null team the first student had nor the 二队 that was asked for, so a
        // late write to this record would be seen.
        EXPECT_EQ(myTeam(), Value("三队"));
        // Clears the pages of the join, so the switch below starts from the root page.
        nav()->popToRootViewController(false);
        driver().advance(1.0);
    }
    {
        SCOPED_TRACE("switch");
        logIn("科目二场内训练", "一队");
        auto form = open<UpdateTeamViewController>("UpdateTeamViewController");
        // The new team comes first and the old one second. With 二队, 一队 and the other student's 三队
        // all different, a wrong final value shows where it came from.
        form->loadWithNew(Value("二队"), Value("一队"));
        settleReplies();
        standin().holdReplies("updateTeam");
        ASSERT_TRUE(driver().tap(form->commitButton()));
        ASSERT_TRUE(waitForHeld("updateTeam"));
        otherStudentLogsIn();
        standin().releaseReplies("updateTeam");
        settleReplies();
        driver().advance(1.0);
        EXPECT_EQ(myTeam(), Value("三队"));
    }
}

TEST_F(TeamsTest, ReasonZeroSendsNoCoachAndTheBoxShrinksBack) {
    auto form = open<UpdateTeamViewController>("UpdateTeamViewController");
    form->loadWithNew(Value("三队"), Value("一队"));
    settleReplies();
    // Reason 1 is chosen first so that going back to reason 0 has something to undo. Calling the
    // selection directly skips the picker and also lets the test pass an index the picker does not
    // offer.
    form->didSelectedView(nullptr, 1, *form->sheet());
    form->didSelectedView(nullptr, 0, *form->sheet());
    EXPECT_TRUE(form->reseanInput()->isHidden());
    EXPECT_TRUE(form->jlButton()->isHidden());
    EXPECT_EQ(form->containView()->frame().height(), 135);
    EXPECT_EQ(form->commitButton()->frame().y(), 178);
    form->didSelectedView(nullptr, 7, *form->sheet());
    EXPECT_EQ(form->reseanIndex(), 0) << "an index past the reasons changes nothing";
    ASSERT_TRUE(driver().tap(form->commitButton()));
    settleReplies();
    auto sent = standin().requestsFor("jx/updateTeam");
    ASSERT_EQ(sent.size(), 1u);
    // The field must be absent altogether; an empty coach name would fail here too.
    EXPECT_FALSE(standin::hasField(sent[0].form, "strTeaName"));
    EXPECT_EQ(sent[0].field("strReason"), "无可预约时间");
}

TEST_F(TeamsTest, SwitchCommitsAreIgnoredWhileOneIsOutAndARefusalAfterTheFormClosedIsTold) {
    auto teams = openTeams();
    auto detail = openDetail(1, 1);
    standin().holdReplies("checkUpdateTeam");
    driver().tap(detail->button());
    ASSERT_TRUE(waitForHeld("checkUpdateTeam"));
    driver().tap(detail->button());
    driver().runUntilIdle();
    standin().releaseReplies("checkUpdateTeam");
    settleReplies();
    driver().advance(1.0);
    EXPECT_EQ(standin().requestsFor("jx/checkUpdateTeam").size(), 1u);
    auto form = std::dynamic_pointer_cast<UpdateTeamViewController>(top());
    ASSERT_TRUE(form);
    // The four are the root page, the list, the detail page and the form.
    EXPECT_EQ(nav()->viewControllers().size(), 4u) << "one form, not two";

    // the form is closed before the server refuses the switch: the refusal is told on the
    // detail page the person went back to
    settleReplies();
    standin().holdReplies("updateTeam");
    // The reply itself succeeds and the refusal is the "N" inside it. That is why the text differs
    // from the one for a dropped connection, which speaks of a failed service request.
    answer("updateTeam", R"({"status":"200","result":{"success":"N"}})");
    driver().tap(form->commitButton());
    ASSERT_TRUE(waitForHeld("updateTeam"));
    driver().goBack();
    driver().advance(1.0);
    standin().releaseReplies("updateTeam");
    settleReplies();
    EXPECT_EQ(toast(), "切换团队失败，请稍后再试!");
    EXPECT_EQ(top(), detail);
}

// A check without its flag is told, not kept: the next tap asks the server, which now allows it.
TEST_F(TeamsTest, ASwitchCheckWithoutItsFlagIsToldAndAskedAgainOnTheNextTap) {
    // The first reply has an object without the flag. The second has a bare "Y" in place of the
    // object, which must not be taken for a yes.
    for (const char* unreadable : {R"({"status":"200","result":{}})", R"({"status":"200","result":"Y"})"}) {
        SCOPED_TRACE(unreadable);
        // A round ends with the switch allowed but not made, so its permission is still stored.
        // Idling the caches makes the next round's check go to the server.
        DataCacheManager::getInstance().idleAll();
        answer("checkUpdateTeam", unreadable);
        auto teams = openTeams();
        auto detail = openDetail(1, 0);
        ASSERT_EQ(detail->button()->currentTitle(), "切换团队");
        choose(detail);
        EXPECT_EQ(toast(), "切换团队服务请求失败，请稍后再试");
        EXPECT_EQ(top(), detail);

        // Puts the usual answers back in place of the unreadable one. If the failed check had been
        // stored, the next tap would not reach them.
        standin::installJxTeams(standin());
        driver().advance(4.0);
        choose(detail);
        EXPECT_TRUE(std::dynamic_pointer_cast<UpdateTeamViewController>(top())) << screen();
        // Three steps back leave the form, the detail page and the list, so the next round opens
        // its own list from the root.
        driver().goBack();
        driver().goBack();
        driver().goBack();
        driver().advance(1.0);
    }
}

TEST_F(TeamsTest, SwitchFailuresAreToldForFiveSeconds) {
    auto form = open<UpdateTeamViewController>("UpdateTeamViewController");
    // Set before loadWithNew, which is the call that asks for the old team's coaches.
    standin().setFault("getTeamMember", Fault{.notJson = true});
    form->loadWithNew(Value("三队"), Value("一队"));
    settleReplies();
    EXPECT_EQ(toast(), "查询原团队教师信息服务请求失败，请稍后再试");
    driver().advance(6.0);
    standin().setFault("updateTeam", Fault{.dropConnection = true});
    // The form can be sent although the coaches never came: it starts on reason zero, which needs
    // no coach.
    driver().tap(form->commitButton());
    settleReplies();
    EXPECT_EQ(toast(), "切换团队服务请求失败，请稍后再试");
    // the form can be sent again after a failure
    standin().clearFaults();
    driver().advance(6.0);
    driver().tap(form->commitButton());
    settleReplies();
    // The dropped request counts as well, so two means that the second tap really sent the form
    // again.
    EXPECT_EQ(standin().requestsFor("jx/updateTeam").size(), 2u);
}

TEST_F(TeamsTest, CoachRatesUseTheirOwnBands) {
    // Unlike the team rates, zero is red here and there is no upper limit: 150 is still green.
    // Orange starts at 60 and green at 80. Reversed, 50 is green, 70 orange and 85 red, and only
    // negative values go without a colour.
    struct Case {
        double v;
        bool reversed;
        std::optional<Color> colour;
    } cases[] = {
        {0, false, jx::rateRed()},      {59.9, false, jx::rateRed()},   {60, false, jx::rateOrange()},
        {79.9, false, jx::rateOrange()}, {80, false, jx::rateGreen()},  {150, false, jx::rateGreen()},
        {-1, false, std::nullopt},      {50, true, jx::rateGreen()},    {70, true, jx::rateOrange()},
        {85, true, jx::rateRed()},      {-1, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jx::coachRateColor(c.v, c.reversed), c.colour) << c.v << (c.reversed ? " reversed" : "");
}

TEST_F(TeamsTest, TheCoachPageShowsThePhotoWithItsReflectionAndTheColouredRates) {
    seedSchoolLogin(jxLoginInfo(), jxStudentId(), standin().baseUrl() + "/jxws/qingyu");
    auto teams = openTeams();
    auto detail = openDetail(0, 0);
    ASSERT_TRUE(driver().tapRow(1, 1)) << screen();  // 李秀英: 80 150 -1 95, booking 70
    driver().advance(1.0);
    auto coach = std::dynamic_pointer_cast<TeacherInfoViewController>(top());
    ASSERT_TRUE(coach);
    settleReplies();
    EXPECT_EQ(coach->title(), "教练信息");
    EXPECT_EQ(standin().requestsFor("jx/GetTeacherInfo").at(0).field("strTeaNo"), "J1002");
    EXPECT_EQ(coach->label(0)->text(), "李秀英");
    EXPECT_EQ(coach->label(2)->text(), "150");
    EXPECT_EQ(coach->label(2)->textColor(), jx::rateGreen());
    EXPECT_EQ(coach->label(3)->textColor(), Color::black()) << "-1 keeps the colour it had";
    EXPECT_EQ(coach->label(5)->textColor(), jx::rateOrange());
    EXPECT_EQ(coach->webImage()->imageURL(), standin().baseUrl() + "/jxws/qingyu/photos/coach2.png");
    // Counts the reflections among the layers of the photo's parent view, where they are added
    // beside the photo. Counting, and not just finding one, shows a reflection that was added
    // twice.
    auto reflections = [&] {
        int n = 0;
        for (const auto& l : coach->webImage()->superview()->layer().sublayers())
            if (std::dynamic_pointer_cast<VrReflectionLayer>(l)) ++n;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return reflections() > 0; })) << "the reflection comes once the photo has loaded";
    EXPECT_EQ(reflections(), 1);
    auto reflection = std::dynamic_pointer_cast<VrReflectionLayer>(coach->webImage()->superview()->layer().sublayers().back());
    EXPECT_DOUBLE_EQ(reflection->reflectionHeight(), 0.2);
    EXPECT_DOUBLE_EQ(reflection->verticalOffset(), 0);
}

TEST_F(TeamsTest, ACoachWithoutFiguresOrAPhotoLeavesThePlaceholder) {
    seedSchoolLogin(jxLoginInfo(), jxStudentId(), Value());
    auto coach = open<TeacherInfoViewController>("TeacherInfoViewController");
    auto member = Value::dictionary();
    // Only the coach's number is given, so whatever else the page shows has to come from the
    // server's reply.
    member.set("teamnum", "J1001");
    coach->setTeacher(member);
    settleReplies();
    EXPECT_EQ(coach->webImage()->imageURL(), "") << "no school address: no photo address";
    EXPECT_EQ(coach->label(1)->textColor(), jx::rateRed()) << "0 is red here";

    auto unknown = open<TeacherInfoViewController>("TeacherInfoViewController");
    member.set("teamnum", "nobody");
    unknown->setTeacher(member);
    settleReplies();
    EXPECT_EQ(toast(), "查询不到该教练的信息！");
    // An unknown coach leaves the labels empty, with no text left over from the interface file.
    EXPECT_EQ(unknown->label(0)->text(), "");
}

}  // namespace
