// The booking confirmation page: the check, the commit with or without a shuttle, the cancel
// mode, taps while a commit is on its way, and replies for a page that was left.

#include "tests/src/jx/JxBookFixture.h"

namespace qy::testing {
namespace {

using platform::Value;

// Each test pushes a confirmation page, for a free slot through openSlot or for an existing
// booking through cancelPageFor. The page first sends checkPrecontract, a yes enables button1, and
// a tap on it sends precontract. Tests follow that order by waiting for the button or for a toast,
// and count the precontract requests to show that nothing was sent too early or twice.
class ConfirmTest : public JxBookTest {
protected:
    void TearDown() override {
        standin::installJxBooking(standin());
        JxBookTest::TearDown();
    }
    // A slot of the sample data: coach record by coach, hour record as getTimes gives it.
    std::shared_ptr<JxYyComViewController> openSlot(const std::string& no, const std::string& name, const std::string& hour,
                                                    int offset = 1) {
        auto date = Value::dictionary();
        date.set("date", day(offset));
        auto teacher = Value::dictionary();
        teacher.set("name", name);
        teacher.set("no", no);
        auto time = Value::dictionary();
        time.set("time", hour);
        time.set("id", "S" + day(offset) + "/" + no + "/" + hour);
        return push(JxYyComViewController::create(date, teacher, time, true));
    }
    std::shared_ptr<JxYyComViewController> push(std::shared_ptr<JxYyComViewController> page) {
        nav()->pushViewController(page, true);
        // Lets the push animation end, so that taps land on the new page.
        driver().advance(1.0);
        return page;
    }
    Value bookingOn(const std::string& date, const std::string& hour) {
        auto list = Value::fromJson(
            standin().data("jx-booking")["students"][kStudent].toJson());  // what the list would answer
        for (const auto& b : list.items())
            if (b["preDate"].stringValue() == date && b["preTime"].stringValue() == hour) return b;
        return {};
    }
    Value sampleBooking(const std::string& id) {
        auto form = Value::dictionary();
        // Only the id varies; the day and hour are fixed. There is no coach number in the record,
        // which is why the check sent in cancel mode has no strTeaNo.
        auto b = Value::dictionary();
        b.set("id", id);
        b.set("teaName", "李秀英");
        b.set("preDate", day(3));
        b.set("preTime", "16:00");
        return b;
    }
};

TEST_F(ConfirmTest, BookingWithTheShuttleAtTheSchoolThatRunsIt) {
    auto page = openSlot("T01", "王建国", "08:00");
    ASSERT_TRUE(waitFor([&] { return page->button1()->isEnabled(); })) << screen();
    EXPECT_EQ(page->title(), "预约信息");
    EXPECT_EQ(lastForm("jx/checkPrecontract").toJson(),
              R"({"strStuId":"S2024002","strId":"S)" + day(1) + R"(/T01/08:00","strTeaNo":"T01","strDate":")" + day(1) +
                  R"(","strTime":"08:00","strStage":"场内训练"})");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    // The buses come by a request of their own, so an enabled button does not yet mean that they
    // are there.
    ASSERT_TRUE(waitFor([&] { return page->busCell() && page->busCell()->buses().count() == 2; }));
    EXPECT_EQ(page->busCell()->busPicker()->currentTitle(), "1号班车 火车站北广场");
    EXPECT_EQ(page->button1()->frame().y(), 203);
    // the layout stands where it belongs however often it is made
    const platform::Rect table = page->tableView()->frame();
    EXPECT_EQ(table.y(), 0);
    // The sequence lays out with the shuttle twice, then without it, then with it again. Positions
    // worked out from the previous ones would drift by the 31 points between 203 and 172.
    for (bool withBus : {true, true, false, true}) page->relocationFace(withBus);
    EXPECT_EQ(page->tableView()->frame(), table);
    EXPECT_EQ(page->button1()->frame().y(), 203);

    // the second bus, and the shuttle wanted
    ASSERT_TRUE(driver().tap(page->busCell()->busPicker()));
    driver().advance(0.5);
    ASSERT_TRUE(driver().tapAlertButton("2号班车 海滨路公交总站")) << screen();
    driver().advance(0.5);
    // Picking a bus does not yet ask for it: without this toggle strBusId would be sent as 0.
    ASSERT_TRUE(driver().tap(page->busCell()->selectBusButton()));
    ASSERT_TRUE(driver().tap(page->button1()));
    ASSERT_TRUE(waitFor([] { return toast() == "预约成功！"; })) << screen();
    const Value sent = lastForm("jx/precontract");
    EXPECT_EQ(sent["strBusId"].stringValue(), "2");
    EXPECT_EQ(sent["strState"].stringValue(), "预约");
    EXPECT_EQ(sent["strStuName"].stringValue(), "王一帆");
    EXPECT_FALSE(page->button1()->isEnabled());
    EXPECT_TRUE(page->noticeLabel()->isVisibleOnScreen());
    EXPECT_EQ(bookingOn(day(1), "08:00")["busstation"].stringValue(), "海滨路公交总站");
}

TEST_F(ConfirmTest, WithoutTheToggleNoBusIsSentAndOtherSchoolsShowNoShuttleRow) {
    auto page = openSlot("T01", "王建国", "9:00");
    // Waits until a bus is preselected, so that the 0 sent below comes from the toggle being off
    // and not from a missing bus.
    ASSERT_TRUE(waitFor([&] { return page->button1()->isEnabled() && page->busCell() && page->busCell()->bus(); }));
    EXPECT_EQ(page->timeCell()->second()->text(), "9:00");
    ASSERT_TRUE(driver().tap(page->button1()));
    ASSERT_TRUE(waitFor([] { return toast() == "预约成功！"; }));
    EXPECT_EQ(lastForm("jx/precontract")["strBusId"].stringValue(), "0");

    // The school id is given as a number, as text and as null. None of them brings the shuttle
    // row, so three rows remain and the button moves up to 172.
    for (Value scId : {Value(1), Value("2"), Value()}) {
        SCOPED_TRACE(scId.description());
        logIn("场内训练", scId);
        auto other = openSlot("T01", "王建国", "14:00");
        EXPECT_EQ(other->tableView()->numberOfRowsInSection(0), 3);
        EXPECT_FALSE(other->busCell());
        EXPECT_EQ(other->button1()->frame().y(), 172);
        nav()->popViewController(false);
    }
}

TEST_F(ConfirmTest, TheCheckAnswerDecidesAndARefusalIsShown) {
    struct Case { Value answer; std::string toast; };
    // N, empty text and null all give the page's standard refusal, while any other text is taken
    // as the service's reason and shown as it is.
    const Case cases[] = {{"N", "不能预约，请重新选择"}, {"", "不能预约，请重新选择"}, {Value(), "不能预约，请重新选择"},
                          {"您本周已预约满", "您本周已预约满"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.description());
        const Value answer = c.answer;
        standin().addAction("jx", "checkPrecontract", [answer](const standin::Request&) {
            auto r = Value::dictionary();
            r.set("success", answer);
            return r;
        });
        // The first three cases expect the same text, so a toast left over would let the next case
        // pass unseen.
        ToastView::me()->hidden();
        auto page = openSlot("T01", "王建国", "08:00");
        ASSERT_TRUE(waitFor([&] { return toast() == c.toast; })) << toast();
        EXPECT_FALSE(page->button1()->isEnabled());
        nav()->popViewController(false);
    }
    // None of the four refused pages may have sent a commit.
    EXPECT_EQ(count("jx/precontract"), 0u);

    // a slot another student holds: the stand-in's own text
    standin::installJxBooking(standin());
    ToastView::me()->hidden();
    auto taken = openSlot("T02", "李秀英", "10:30");
    ASSERT_TRUE(waitFor([] { return toast() == "该时段已被预约，请重新选择"; })) << toast();
    EXPECT_FALSE(taken->button1()->isEnabled());
}

TEST_F(ConfirmTest, ACommitTappedAgainWhileOnItsWayIsSentOnce) {
    // Holding the reply keeps the first commit open while the further taps are made.
    standin().holdReplies("jx/precontract");
    auto page = openSlot("T03", "张海峰", "9:00", 2);
    ASSERT_TRUE(waitFor([&] { return page->button1()->isEnabled(); }));
    pump();  // the page's indicator stays over its buttons until all its lists are in
    driver().advance(1.0);
    driver().tap(page->button1());
    ASSERT_TRUE(waitForHeld("jx/precontract"));
    // The results of these taps are ignored on purpose: it does not matter whether the button or
    // the indicator stops them, only that no second request goes out.
    for (int i = 0; i < 2; ++i) driver().tap(page->button1());
    driver().advance(0.5);
    standin().releaseReplies("jx/precontract");
    ASSERT_TRUE(waitFor([] { return toast() == "预约成功！"; }));
    pump();
    EXPECT_EQ(count("jx/precontract"), 1u);

    // after a refusal the commit may be tapped again
    standin().clearFaults();
    standin().addAction("jx", "precontract", [](const standin::Request&) {
        auto r = Value::dictionary();
        r.set("success", "N");
        return r;
    });
    auto again = openSlot("T01", "王建国", "14:00", 2);
    ASSERT_TRUE(waitFor([&] { return again->button1()->isEnabled(); }));
    pump();
    driver().advance(1.0);
    // This commit is answered with N. The button must then be enabled again, since a refusal
    // leaves the slot unbooked.
    ASSERT_TRUE(driver().tap(again->button1()));
    ASSERT_TRUE(waitFor([] { return toast() == "预约失败！"; }));
    driver().advance(1.0);
    EXPECT_TRUE(again->button1()->isEnabled());
    ASSERT_TRUE(driver().tap(again->button1()));
    // The requests were not cleared, so three are the one commit from the first page, the refused
    // one and its repeat.
    ASSERT_TRUE(waitForRequests("jx/precontract", 3));
}

TEST_F(ConfirmTest, CancelModeCancelsOnlyOnTheTapAndACheckOtherThanYesIsTold) {
    auto page = push(JxYyComViewController::cancelPageFor(sampleBooking("B903")));
    ASSERT_TRUE(waitFor([&] { return page->button1()->isEnabled(); })) << screen();
    EXPECT_FALSE(page->is());
    EXPECT_EQ(page->button1()->currentTitle(), "取消预约");
    EXPECT_EQ(page->button2()->currentTitle(), "保留预约");
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);  // no shuttle when cancelling
    const Value check = lastForm("jx/checkPrecontract");
    EXPECT_EQ(check["strId"].stringValue(), "B903");
    EXPECT_FALSE(check.has("strTeaNo"));
    EXPECT_EQ(check["strTime"].stringValue(), "16:00");
    pump();
    // A yes to the check must only enable the button. Cancelling on that answer alone would drop a
    // booking the student had merely looked at.
    EXPECT_EQ(count("jx/precontract"), 0u) << "nothing before the tap";
    ASSERT_TRUE(driver().tap(page->button1()));
    ASSERT_TRUE(waitFor([] { return toast() == "取消预约成功！"; }));
    EXPECT_EQ(lastForm("jx/precontract")["strState"].stringValue(), "取消预约");
    EXPECT_FALSE(bookingOn(day(3), "16:00"));
    nav()->popViewController(false);

    // A check that says no, or a reply the page cannot read, cancels nothing and is told.
    struct Case { const char* reply; std::string toast; };
    // The replies are one without an envelope, one without the success field, a plain N, and a
    // refusal with its own text. The first three fall back to the standard words.
    const Case cases[] = {
        {R"({"message":"ok"})", "不能取消预约"},
        {R"({"status":"1","result":{}})", "不能取消预约"},
        {R"({"status":"1","result":{"success":"N"}})", "不能取消预约"},
        {R"({"status":"1","result":{"success":"该预约不能取消"}})", "该预约不能取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The lambda holds its own copy of the text, because it is called later, when the check is
        // sent.
        const std::string body = c.reply;
        standin().addReplyAction("jx", "checkPrecontract", [body](const standin::Request&) { return standin::Reply::json(Value::fromJson(body)); });
        ToastView::me()->hidden();
        auto refused = push(JxYyComViewController::cancelPageFor(sampleBooking("B902")));
        ASSERT_TRUE(waitFor([&] { return toast() == c.toast; })) << toast();
        pump();
        EXPECT_FALSE(refused->button1()->isEnabled());
        // The count still includes the cancel made earlier in this test, so 1 means that the
        // refused pages added none.
        EXPECT_EQ(count("jx/precontract"), 1u) << "only the tap above";
        EXPECT_NE(toast(), "取消预约成功！");
        nav()->popViewController(false);
        driver().advance(1.0);
    }
}

TEST_F(ConfirmTest, AFailedCheckOrCommitIsTold) {
    standin::Fault dead;
    dead.dropConnection = true;
    standin().setFault("jx/checkPrecontract", dead);
    auto page = openSlot("T01", "王建国", "14:00");
    ASSERT_TRUE(waitFor([] { return toast() == "服务请求失败，请稍候再试!"; })) << screen();
    EXPECT_FALSE(page->button1()->isEnabled());
    pump();
    driver().advance(1.0);
    EXPECT_FALSE(busyShown());
    nav()->popViewController(false);

    standin().clearFaults();
    standin().setFault("jx/precontract", dead);
    // The failed check above and the failed commit below show the same words, so the old toast
    // must go first.
    ToastView::me()->hidden();
    auto again = openSlot("T01", "王建国", "14:00");
    ASSERT_TRUE(waitFor([&] { return again->button1()->isEnabled(); }));
    pump();
    driver().advance(1.0);
    ASSERT_TRUE(driver().tap(again->button1()));
    ASSERT_TRUE(waitFor([] { return toast() == "服务请求失败，请稍候再试!"; }));
    // While this flag is set further taps send nothing, so a failure has to clear it just as a
    // refusal does.
    EXPECT_FALSE(again->committing());  // and may be tapped again
}

TEST_F(ConfirmTest, AReplyForAPageThatWasLeftShowsAndSendsNothing) {
    standin().holdReplies("jx/checkPrecontract");
    standin().addAction("jx", "checkPrecontract", [](const standin::Request&) {
        auto r = Value::dictionary();
        // A refusal is chosen because a page still listening would show a toast for it; the empty
        // toast below then proves that the reply was ignored.
        r.set("success", "N");
        return r;
    });
    auto page = push(JxYyComViewController::cancelPageFor(sampleBooking("B903")));
    // the page's indicator stands over its buttons while the check is out: back by the bar
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);
    // Makes sure the page is gone before its reply is let go; otherwise the test would only show
    // an ordinary refusal.
    EXPECT_NE(top(), page);
    ASSERT_TRUE(waitForHeld("jx/checkPrecontract"));  // answered only once the page is gone
    standin().releaseReplies("jx/checkPrecontract");
    pump();
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(count("jx/precontract"), 0u);
}

TEST_F(ConfirmTest, WithoutAStoredSchoolTheSchoolIsFoundByItsAddress) {
    auto store = jxStoreList();
    // With the stored school removed, the page has to look it up by the service address and write
    // it back to the store.
    store.remove("JxFlag");
    auto page = openSlot("T01", "王建国", "08:00");
    ASSERT_TRUE(waitFor([&] { return page->jxSchool().has("scId"); })) << screen();
    EXPECT_EQ(page->jxSchool()["scId"].stringValue(), "1");
    EXPECT_EQ(jxStoreList()["JxFlag"]["wsUrl"], jxServiceUrl());
    // The fourth row is the shuttle's, so the school found by address has the same effect on the
    // layout as a stored one.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
}

}  // namespace
}  // namespace qy::testing
