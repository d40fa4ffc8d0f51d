// Coach evaluation.

#include <gtest/gtest.h>

#include <functional>

#include "jx/JxJlPjViewController.h"
#include "ui/ToastView.h"
#include "tests/src/jx/JxTeamFixture.h"

using namespace platform;
using namespace qy;
using qy::standin::Fault;

namespace {

class EvaluationTest : public qy::testing::JxTeamTest {
protected:
    // Returns only once the coach list has been answered and handled. A test that holds that reply
    // has to call open directly, because the wait here is for all transfers to end.
    std::shared_ptr<JxJlPjViewController> openEvaluation() {
        auto page = open<JxJlPjViewController>("JxJlPjViewController");
        EXPECT_TRUE(settleReplies());
        return page;
    }
    // Runs the page's grade handler explicitly after setting the index, then lets a second pass so
    // that frames can be read. Index 0 is the good grade, which needs no texts; 1 and 2 need both.
    void grade(const std::shared_ptr<JxJlPjViewController>& page, int index) {
        page->segMent()->setSelectedSegmentIndex(index);
        page->selectPj(page->segMent());
        driver().advance(1.0);
    }
    // A failed assertion here leaves only this helper, not the calling test. The result of the
    // wait is ignored, so a reply that never arrives shows up only in the caller's checks.
    void submit(const std::shared_ptr<JxJlPjViewController>& page) {
        ASSERT_TRUE(driver().tap(page->button())) << screen();
        settleReplies();
    }
};

TEST_F(EvaluationTest, TheCoachesOfTheStudentsTeamAreOfferedAndTheFirstIsChosen) {
    auto page = openEvaluation();
    EXPECT_EQ(page->title(), "教练评价");
    auto asked = standin().requestsFor("jx/getTeachersPJ");
    ASSERT_EQ(asked.size(), 1u);
    // The whole form is compared, so an extra field fails too. The stage is the one the fixture
    // put in the login record.
    EXPECT_EQ(asked[0].form, (standin::Fields{{"strStuId", kStudent}, {"strStage", "科目二场内训练"}}));
    EXPECT_EQ(page->teachers().count(), 3u);
    EXPECT_EQ(page->teacher()->text(), "王建国");
    EXPECT_EQ(page->jlLabel()->text(), "王建国");
    EXPECT_FALSE(page->jxComView()->isHidden());

    // the coach row opens the picker; the third coach goes into both labels
    ASSERT_TRUE(driver().tap(page->jxTeacherView()));
    EXPECT_TRUE(page->isUp());
    ASSERT_TRUE(driver().tapAlertButton("赵海峰")) << screen();
    driver().advance(1.0);
    EXPECT_FALSE(page->isUp());
    EXPECT_EQ(page->teacher()->text(), "赵海峰");
    // cancelled: the chosen coach stays, the arrow comes to rest and the next tap opens it again
    ASSERT_TRUE(driver().tap(page->jxTeacherView()));
    ASSERT_TRUE(driver().tapAlertButton("取消")) << screen();
    driver().advance(1.0);
    EXPECT_FALSE(page->isUp());
    EXPECT_EQ(page->teacher()->text(), "赵海峰");
    ASSERT_TRUE(driver().tap(page->jxTeacherView()));
    EXPECT_TRUE(driver().hasAlert());
    ASSERT_TRUE(driver().tapAlertButton("取消"));
    driver().advance(1.0);
    submit(page);
    auto sent = standin().requestsFor("jx/TeacherPJ");
    ASSERT_EQ(sent.size(), 1u);
    // J1003 belongs to the third coach, so the two cancelled pickers did not fall back to the
    // first. The exact match also shows that a good grade carries no text fields.
    EXPECT_EQ(sent[0].form, (standin::Fields{{"strTeaNo", "J1003"}, {"strStuId", kStudent}, {"strStage", "科目二场内训练"},
                                             {"strPingJ", "好"}}));
    EXPECT_EQ(toast(), "评价成功!");
    driver().advance(1.0);
    EXPECT_NE(top(), page) << "a successful rating closes the page";
}

TEST_F(EvaluationTest, TheLowerGradesNeedBothTexts) {
    auto page = openEvaluation();
    grade(page, 1);
    EXPECT_FALSE(page->textField()->isHidden());
    // The panel grows from 120 to 198 and the button moves from 70 to 150 while the two text
    // fields show; the end of the test checks the way back.
    EXPECT_EQ(page->jxComView()->frame().height(), 198);
    EXPECT_EQ(page->button()->frame().y(), 150);
    driver().typeText(page->textField(), "耐心");
    submit(page);
    EXPECT_EQ(toast(), "请填写教学技能");
    EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty());
    driver().typeText(page->textField1(), "扎实");
    // Moving from grade 1 to 2 must keep the texts already typed, as the request below carries
    // both.
    grade(page, 2);
    submit(page);
    auto sent = standin().requestsFor("jx/TeacherPJ");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("strPingJ"), "差");
    EXPECT_EQ(sent[0].field("strJXTD"), "耐心");
    EXPECT_EQ(sent[0].field("strJXJN"), "扎实");

    grade(page, 0);
    EXPECT_TRUE(page->textField()->isHidden());
    EXPECT_EQ(page->jxComView()->frame().height(), 120);
    EXPECT_EQ(page->button()->frame().y(), 70);
}

TEST_F(EvaluationTest, NothingIsSentWithoutACoachOrAGradeOrTwiceAtOnce) {
    // before the coach list arrives
    standin().holdReplies("getTeachersPJ");
    auto page = open<JxJlPjViewController>("JxJlPjViewController");
    ASSERT_TRUE(waitForHeld("getTeachersPJ"));
    // Calls the button's action directly, since there may be nothing to tap before the list is in.
    page->commint(nullptr);
    driver().runUntilIdle();
    standin().releaseReplies("getTeachersPJ");
    settleReplies();
    // Checked after the release, so a rating merely postponed until the list arrived would be
    // caught as well.
    EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty());

    // no grade chosen
    page->segMent()->setSelectedSegmentIndex(SegmentedControl::NoSegment);
    submit(page);
    EXPECT_EQ(toast(), "请选择评价");
    EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty());

    // a coach record without a number
    grade(page, 0);
    page->setSelectedJl(Value::dictionary());
    submit(page);
    EXPECT_EQ(toast(), "请选择教练");
    EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty());

    // two taps while the first rating is out; a refusal keeps the page for another go
    page->setSelectedJl(page->teachers()[0]);
    standin().holdReplies("TeacherPJ");
    answer("TeacherPJ", R"({"status":"200","result":{"success":"N"}})");
    driver().tap(page->button());
    ASSERT_TRUE(waitForHeld("TeacherPJ"));
    driver().tap(page->button());
    // Only the loop is run here: waiting for replies would time out while the first rating is
    // held.
    driver().runUntilIdle();
    standin().releaseReplies("TeacherPJ");
    settleReplies();
    EXPECT_EQ(standin().requestsFor("jx/TeacherPJ").size(), 1u);
    EXPECT_EQ(toast(), "评价失败!");
    EXPECT_EQ(top(), page);
    // The refusal is still in place; a second request proves that the block on double taps ends
    // with the reply.
    submit(page);
    EXPECT_EQ(standin().requestsFor("jx/TeacherPJ").size(), 2u);
}

TEST_F(EvaluationTest, NoCoachToRateHidesThePanel) {
    answer("getTeachersPJ", R"({"status":"200","result":{"array":[]}})");
    auto page = openEvaluation();
    EXPECT_EQ(toast(), "没有可评价的教练!");
    EXPECT_TRUE(page->jxComView()->isHidden());
    // the coach row only turns its arrow, there and back
    ASSERT_TRUE(driver().tap(page->jxTeacherView()));
    EXPECT_TRUE(page->isUp());
    EXPECT_FALSE(driver().hasAlert());
    ASSERT_TRUE(driver().tap(page->jxTeacherView()));
    EXPECT_FALSE(page->isUp());
}

TEST_F(EvaluationTest, FailuresAndOddRepliesAreToldAndAClosedPagesRatingFailureToo) {
    standin().setFault("getTeachersPJ", Fault{.notJson = true});
    openEvaluation();
    EXPECT_EQ(toast(), "获取可评价教练失败!");
    driver().goBack();
    driver().advance(4.0);
    standin().clearFaults();

    // A bare array, a dictionary where the list belongs, and a list of non-records: none yields a
    // coach who can be rated.
    for (const char* body : {R"([1])", R"({"status":"200","result":{"array":{"name":"x"}}})",
                             R"({"status":"200","result":{"array":[7,"y"]}})"}) {
        answer("getTeachersPJ", body);
        auto page = openEvaluation();
        page->commint(nullptr);  // the panel may be hidden
        settleReplies();
        EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty()) << body;
        driver().goBack();
        driver().advance(4.0);
    }

    // Brings back the normal coach list, which the loop above replaced.
    standin::installJxTeams(standin());
    auto page = openEvaluation();
    // Held first and dropped on release, so the failure reaches a page that has already been left.
    // The local pointer still keeps that page alive.
    standin().setFault("TeacherPJ", Fault{.dropConnection = true, .hold = true});
    driver().tap(page->button());
    ASSERT_TRUE(waitForHeld("TeacherPJ"));
    driver().goBack();
    driver().advance(1.0);
    standin().releaseReplies("TeacherPJ");
    settleReplies();
    EXPECT_EQ(toast(), "评价教练失败!") << "the person may not rate twice unknowing";
}

TEST_F(EvaluationTest, CoachesThatCouldNotBeFetchedAreToldAndTheButtonAsksAgain) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    // A reply without the envelope counts as a failed fetch, unlike an empty list, which has its
    // own message.
    const Case cases[] = {
        {"no connection", [] { standin().setFault("getTeachersPJ", Fault{.dropConnection = true}); }},
        {"no envelope", [] { answer("getTeachersPJ", R"({"message":"ok"})"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is reset before breakIt, because these calls would otherwise undo the fault
        // or replaced reply it sets. Clearing the requests makes the counts below start from zero
        // in each case.
        standin::installJxTeams(standin());
        standin().clearFaults();
        standin().clearRequests();
        ToastView::me()->hidden();
        c.breakIt();
        auto page = openEvaluation();
        EXPECT_EQ(toast(), "获取可评价教练失败!");

        // Still failing: the tap asks again and says so again.
        ToastView::me()->hidden();
        submit(page);
        // One request from opening the page and one from the tap: without coaches the button
        // fetches instead of rating.
        EXPECT_EQ(standin().requestsFor("jx/getTeachersPJ").size(), 2u);
        EXPECT_EQ(toast(), "获取可评价教练失败!");

        // The service is back: the next tap fetches the coaches, and a rating can go.
        standin::installJxTeams(standin());
        standin().clearFaults();
        submit(page);
        ASSERT_GT(page->teachers().count(), 0u);
        EXPECT_TRUE(standin().requestsFor("jx/TeacherPJ").empty()) << "fetching is not rating";
        grade(page, 0);
        submit(page);
        EXPECT_EQ(standin().requestsFor("jx/TeacherPJ").size(), 1u);
        EXPECT_EQ(toast(), "评价成功!");
        driver().advance(4.0);
        EXPECT_NE(top(), page);
    }
}

}  // namespace
