// Alerts, action sheets and alert controllers: indices, delegate order, what shows.

#include <gmock/gmock.h>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/AlertController.h"
#include "platform/view/AlertView.h"
#include "platform/view/Button.h"
#include "platform/view/PickerView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each callback appends one string to a single list, so a test can compare the calls, their order
// and their indices in one assertion, and an extra call fails it too.
class AlertRecorder : public AlertViewClickedButton, public AlertViewDidDismiss, public AlertViewWillPresent {
public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView&, int index) override { calls.push_back("clicked:" + std::to_string(index)); }
    void alertViewDidDismissWithButtonIndex(AlertView&, int index) override { calls.push_back("dismissed:" + std::to_string(index)); }
    void willPresentAlertView(AlertView&) override { calls.push_back("willPresent"); }
};

class AlertsTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first because window is used on the next line. The root
        // controller gives the tests a page to add views to and to present from.
        ViewCtlTest::SetUp();
        window->setRootViewController(std::make_shared<ViewController>());
    }
};

TEST_F(AlertsTest, ButtonIndicesStartWithTheCancelButton) {
    struct Case {
        std::string cancel;
        std::vector<std::string> others;
        std::string tap;
        int index;
    };
    // With a cancel title the cancel button takes index 0 and the others follow from 1, so 三 as
    // the third other button is 3. With an empty cancel title there is no cancel button,
    // cancelButtonIndex() is -1 and the others start at 0, so B is 1.
    const Case cases[] = {
        {"取消", {"去更新"}, "去更新", 1},
        {"取消", {"去更新"}, "取消", 0},
        {"", {"A", "B"}, "B", 1},
        {"确定", {}, "确定", 0},
        {"取消", {"一", "二", "三"}, "三", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        // A fresh recorder for each case, since ElementsAre must see the calls of this alert
        // alone.
        auto rec = std::make_shared<AlertRecorder>();
        auto alert = std::make_shared<AlertView>("发现新版本", "1.2", rec, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel.empty() ? -1 : 0);
        alert->show();
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertTitle(), "发现新版本");
        ASSERT_TRUE(driver.tapAlertButton(c.tap));
        std::string i = std::to_string(c.index);
        // The click is told before the dismissal, and both carry the same index.
        EXPECT_THAT(rec->calls, ElementsAre("willPresent", "clicked:" + i, "dismissed:" + i));
        EXPECT_FALSE(driver.hasAlert());
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(AlertsTest, AnAlertIsAboveEverythingAndTakesTheTouches) {
    int taps = 0;
    auto page = window->rootViewController();
    auto button = std::make_shared<Button>(Rect(10, 100, 100, 40));
    button->setTitle("下一步");
    button->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { ++taps; }, TouchUpInside);
    page->view()->addSubview(button);

    // an alert without a delegate (the page keeps no reference) still shows and goes away
    std::make_shared<AlertView>("提示", "请输入手机号", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    std::string screen = driver.screenText();
    EXPECT_THAT(screen, HasSubstr("--- alert ---\n  提示\n  请输入手机号\n  [确定]\n"));
    // The same tap succeeds once the alert is gone, which shows that the alert stopped this one
    // and not the button's place on the page.
    EXPECT_FALSE(driver.tap(button)) << "the alert covers the page";
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(driver.tapAlertButton("取消")) << "no such button";

    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertsTest, DismissingFromCodeTellsOnlyDidDismiss) {
    auto rec = std::make_shared<AlertRecorder>();
    auto alert = std::make_shared<AlertView>("t", "m", rec, "取消", std::vector<std::string>{"好"});
    alert->show();
    alert->dismissWithClickedButtonIndex(1, true);
    // The first dismissal settles the index. This second one with 0 and the tap after it must add
    // nothing to the list, so "dismissed:1" stays the last entry and no "clicked" appears.
    alert->dismissWithClickedButtonIndex(0, true);  // gone already: nothing
    alert->tapButton(0);
    EXPECT_THAT(rec->calls, ElementsAre("willPresent", "dismissed:1"));
}

TEST_F(AlertsTest, LoginStyleAlertHasTwoFieldsTheDriverTypesInto) {
    auto alert = std::make_shared<AlertView>("登录", "", std::weak_ptr<AlertViewDelegate>{}, "取消",
                                             std::vector<std::string>{"登录"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    alert->show();
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    // An index past the last field gives null, so a caller can probe for a field without knowing
    // the style.
    EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
    ASSERT_TRUE(driver.typeText(alert->textFieldAtIndex(1), "secret"));
    // text() keeps the real characters while the screen dump masks them: six letters typed, six
    // dots shown.
    EXPECT_EQ(alert->textFieldAtIndex(1)->text(), "secret");
    EXPECT_THAT(driver.screenText(), HasSubstr("{●●●●●●}")) << "a secure field shows dots";
    EXPECT_THAT(driver.screenText(), Not(HasSubstr("secret")));
}

class SheetRecorder : public ActionSheetClickedButton, public ActionSheetDidDismiss {
public:
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { calls.push_back("clicked:" + std::to_string(i)); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override { calls.push_back("dismissed:" + std::to_string(i)); }
};

TEST_F(AlertsTest, ActionSheetIndicesPutDestructiveFirstAndCancelLast) {
    auto rec = std::make_shared<SheetRecorder>();
    auto sheet = std::make_shared<ActionSheet>("分享", rec, "取消", "删除", std::vector<std::string>{"微信", "短信"});
    // Indices run from top to bottom: 删除 is 0, 微信 1, 短信 2 and 取消 3, that is one destructive button
    // plus two others. The screen text below lists them in the same order.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "短信");
    sheet->showInView(window->rootViewController()->view());
    EXPECT_THAT(driver.screenText(), HasSubstr("--- sheet ---\n  分享\n  [删除]\n  [微信]\n  [短信]\n  [取消]\n"));
    ASSERT_TRUE(driver.tapAlertButton("短信"));
    EXPECT_THAT(rec->calls, ElementsAre("clicked:2", "dismissed:2"));
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(AlertsTest, ASheetHoldsThePagesOwnSubviews) {
    // as a picker sheet: no buttons, a picker and a done control of the page's own
    auto sheet = std::make_shared<ActionSheet>();
    auto done = std::make_shared<Button>(Rect(260, 7, 50, 30));
    done->setTitle("完成");
    int doneTaps = 0;
    // The sheet is captured by reference on purpose. A copied shared_ptr would make a ring, sheet
    // to button to handler to sheet, and the sheet would never be freed. The handler may therefore
    // run only while this test's locals are alive.
    done->addTarget(nullptr, [&](const std::shared_ptr<Control>&) {
        ++doneTaps;
        // Index 0 names no button here, yet the sheet still has to close.
        sheet->dismissWithClickedButtonIndex(0, true);
    }, TouchUpInside);
    auto picker = std::make_shared<PickerView>(Rect(0, 40, 320, 216));
    sheet->addSubview(done);
    sheet->addSubview(picker);
    sheet->showInView(window->rootViewController()->view());
    ASSERT_TRUE(driver.hasAlert());
    ASSERT_TRUE(driver.tap("完成"));
    EXPECT_EQ(doneTaps, 1);
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(AlertsTest, AlertControllerDismissesBeforeTheHandlerRuns) {
    auto page = window->rootViewController();
    std::vector<std::string> calls;
    auto ac = AlertController::make("请选择", "", AlertControllerStyle::ActionSheet);
    ac->addAction(AlertAction::make("取消", AlertActionStyle::Cancel, [&](AlertAction&) {
        // The handler looks at the presenter while it runs, so "no" proves the dismissal was
        // already complete. The chained alert at the end of this test depends on that: the page
        // must be free before it can present again.
        calls.push_back(std::string("cancel shown=") + (page->presentedViewController() ? "yes" : "no"));
    }));
    for (std::string row : {"一号线", "二号线"}) {
        // The title is captured by value because row dies at the end of each pass, while calls
        // outlives the controller's use and is taken by reference.
        ac->addAction(AlertAction::make(row, AlertActionStyle::Default, [&calls, row](AlertAction&) { calls.push_back(row); }));
    }
    // in action-sheet style the cancel action comes last whatever the order of adding
    ASSERT_EQ(ac->actions().size(), 3u);
    EXPECT_EQ(ac->actions().back()->title(), "取消");

    page->presentViewController(ac, true);
    EXPECT_EQ(page->presentedViewController(), ac);
    EXPECT_TRUE(page->isVisible()) << "an alert does not cover its presenter";
    EXPECT_THAT(driver.screenText(), HasSubstr("--- sheet ---\n  请选择\n  [一号线]\n  [二号线]\n  [取消]\n"));

    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_THAT(calls, ElementsAre("cancel shown=no"));
    EXPECT_FALSE(driver.hasAlert());
    ac->dismissViewController(true);  // dismissing again is harmless
    EXPECT_FALSE(ac->tapAction("二号线")) << "... and so is a late tap: it is no longer presented";

    // a handler may present the next alert at once
    auto first = AlertController::make("一", "", AlertControllerStyle::Alert);
    first->addAction(AlertAction::make("下一个", AlertActionStyle::Default, [&](AlertAction&) {
        // second goes out of scope when the handler returns, yet its title is read afterwards, so
        // presenting it has to keep it alive.
        auto second = AlertController::make("二", "", AlertControllerStyle::Alert);
        second->addAction(AlertAction::make("好", AlertActionStyle::Default));
        page->presentViewController(second, true);
    }));
    page->presentViewController(first, true);
    ASSERT_TRUE(driver.tapAlertButton("下一个"));
    EXPECT_EQ(driver.alertTitle(), "二");
}

// Twelve stations near by on the smallest screen: the rows scroll, the cancel stays in view.
TEST_F(AlertsTest, ASheetLongerThanTheScreenScrollsItsRowsAndKeepsItsCancelInView) {
    // The profile is switched before the new window is built, and the fixture's window gives up
    // its key status first. The height check below stops the test if the window did not take the
    // small size, as the later positions would mean nothing.
    DeviceProfile::setCurrent(*DeviceProfile::parse("320x480@2,8.1"));
    Window::resetKeyWindow();
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->setRootViewController(std::make_shared<ViewController>());
    const Rect screen = window->bounds();
    ASSERT_EQ(screen.height(), 480);
    std::vector<std::string> chosen;
    auto ac = AlertController::make("请选择", "", AlertControllerStyle::ActionSheet);
    // Rows are 44 points high, as the long-sheet test below checks, so twelve need 528 points and
    // cannot fit on a screen of 480.
    for (int i = 1; i <= 12; ++i) {
        std::string row = "站点" + std::to_string(i);
        ac->addAction(AlertAction::make(row, AlertActionStyle::Default, [&chosen, row](AlertAction&) { chosen.push_back(row); }));
    }
    ac->addAction(AlertAction::make("取消", AlertActionStyle::Cancel, [&chosen](AlertAction&) { chosen.push_back("取消"); }));
    window->rootViewController()->presentViewController(ac, false);

    // Converting to a null view gives window coordinates, which can be compared with the screen
    // and between views with different parents. It is worked out anew at each call because
    // scrolling moves the rows. Rows are 0 to 11 and the cancel is 12.
    auto onScreen = [&](int i) { return ac->actionView(i)->convertRectToView(ac->actionView(i)->bounds(), nullptr); };
    const Rect cancel = onScreen(12);
    EXPECT_GE(cancel.minY(), 20);
    EXPECT_LE(cancel.maxY(), screen.height());
    // An intersection equal to the rectangle itself means the first row lies wholly on the screen.
    EXPECT_EQ(screen.intersection(onScreen(0)), onScreen(0));
    EXPECT_GT(onScreen(11).maxY(), cancel.minY()) << "the last row waits below, out of view";
    EXPECT_FALSE(driver.tapAlertButton("站点12")) << "a row out of view cannot be tapped";

    // a finger drawn up the rows brings the last one into view, above the cancel
    ASSERT_TRUE(driver.pan(ac->actionView(6), Point{0, -300}, 8));
    // Time for any movement left after the finger lifts to end, so that the positions are read at
    // rest.
    RunLoop::main().advance(2.0);
    // Half a point of slack allows for rounding in the resting offset.
    EXPECT_LE(onScreen(11).maxY(), cancel.minY() + 0.5);
    EXPECT_EQ(onScreen(12), cancel) << "the cancel does not move";
    ASSERT_TRUE(driver.tapAlertButton("站点12")) << driver.screenText();
    EXPECT_THAT(chosen, ElementsAre("站点12"));

    // and the cancel is reachable at once
    window->rootViewController()->presentViewController(ac, false);
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_THAT(chosen, ElementsAre("站点12", "取消"));
}

// A sheet of 5,000 stations makes buttons only for the rows in view (and a screenful either
// side) as a finger scrolls it; a row scrolled to is tapped as any other.
TEST_F(AlertsTest, ALongSheetMakesButtonsOnlyForTheRowsInView) {
    // The small screen is fixed here as well, because the limit on buttons made below depends on
    // how many rows fit in view.
    DeviceProfile::setCurrent(*DeviceProfile::parse("320x480@2,8.1"));
    Window::resetKeyWindow();
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->setRootViewController(std::make_shared<ViewController>());
    std::vector<std::string> chosen;
    auto ac = AlertController::make("请选择", "", AlertControllerStyle::ActionSheet);
    const int rows = 5000;
    for (int i = 1; i <= rows; ++i) {
        std::string row = "站点" + std::to_string(i);
        ac->addAction(AlertAction::make(row, AlertActionStyle::Default, [&chosen, row](AlertAction&) { chosen.push_back(row); }));
    }
    ac->addAction(AlertAction::make("取消", AlertActionStyle::Cancel, [](AlertAction&) {}));
    window->rootViewController()->presentViewController(ac, false);

    // Asking for a row that has no button returns null and must not make one. If it did, this loop
    // would itself create all 5000 and the limit in check would fail.
    auto made = [&] {
        std::vector<int> out;
        for (int i = 0; i < rows; ++i)
            if (ac->actionView(i)) out.push_back(i);
        return out;
    };
    // The list is reached through row 0, so it has to be fetched now, at the top: after the jump
    // far down row 0 has no button to ask.
    auto list = std::dynamic_pointer_cast<ScrollView>(ac->actionView(0)->superview());
    ASSERT_TRUE(list);
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        const auto rowsMade = made();
        ASSERT_FALSE(rowsMade.empty());
        // A view of at most 480 points with a screenful on either side spans 1440 points, which
        // touches at most 34 rows of 44, so 40 leaves a little room.
        EXPECT_LT(rowsMade.size(), 40u) << "rows made";
        // Equal counts mean no button stays in the list after its row has let go of it.
        EXPECT_EQ(list->subviews().size(), rowsMade.size());
        // every row in view has its button, where it belongs and with its own title
        const Rect seen = list->bounds();
        for (int i = 0; i < rows; ++i) {
            // The list's bounds move with its offset, so they are in the same coordinates as the
            // rows, row i starting at 44 * i. At offset 176000 the first row in view is 4000.
            const Rect at(0, 44.0 * i, seen.width(), 44);
            if (!at.intersects(seen)) continue;
            auto b = std::dynamic_pointer_cast<Button>(ac->actionView(i));
            ASSERT_TRUE(b) << "row " << i << " in view has no button";
            EXPECT_EQ(b->frame(), at);
            // Titles count from 1 and rows from 0. A button that served another row and kept its
            // old title would fail here.
            EXPECT_EQ(b->titleForState(StateNormal).value_or(""), "站点" + std::to_string(i + 1));
        }
    };
    check("at the top");
    // The cancel has the index after the last row, 5000, which made() does not reach.
    ASSERT_TRUE(ac->actionView(rows)) << "the cancel";
    ASSERT_TRUE(driver.pan(ac->actionView(3), Point{0, -300}, 8));
    RunLoop::main().advance(2.0);
    check("a finger up the rows");
    // A jump with no rows passed on the way, unlike the drag before it. The check follows without
    // advancing the loop, so the buttons must be there at once.
    list->setContentOffset(Point{0, 44.0 * 4000});
    check("far down");
    EXPECT_FALSE(ac->actionView(0)) << "the first rows went";
    // 站点4003 is row 4002, whose top is 88 points below the new offset, so it is in view.
    ASSERT_TRUE(driver.tapAlertButton("站点4003")) << driver.screenText();
    EXPECT_EQ(chosen, std::vector<std::string>{"站点4003"});
}

}  // namespace
