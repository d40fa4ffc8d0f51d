/*
 * Checks the toolbar above the keyboard, the row chooser and the date reader through the simulated
 * interface. In the toolbar tests focus drives everything: a field gaining it makes the bar its
 * current control, which updates the step buttons and either reports an offset to the delegate or
 * lifts the page. In the chooser tests the system version decides between an alert and a wheel, so
 * it is set before the sheet is created; choices return through the recording delegate. Advancing
 * the run loop lets presentation and dismissal finish before results are read.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/DeviceProfile.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/AlertController.h"
#include "platform/view/Keyboard.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Window.h"
#include "tests/harness/AppTest.h"
#include "ui/BaseViewController.h"
#include "ui/KeyBoardWithToolBar.h"
#include "ui/MyActionSheet.h"
#include "ui/SimpleDateFormat.h"
#include "ui/ToastView.h"

using namespace platform;
using namespace qy;

namespace {

// Offsets are kept in arrival order, so a test can check both that a single report came and what
// the latest one was.
struct BarListener : KeyBoardCalcContentOffset, KeyBoardDidClickDoneButton {
    std::vector<int> offsets;
    int done = 0;
    void calcContentOffset(int o) override { offsets.push_back(o); }
    void didClickDoneButton() override { ++done; }
};

class KeyboardBarTest : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        root = std::make_shared<View>(Rect(0, 0, 320, 568));
        window->addSubview(root);
        first = std::make_shared<TextField>(Rect(10, 30, 200, 30));
        plain = std::make_shared<View>(Rect(10, 70, 200, 30));
        // The fractional top shows how the offset is cut: 100.7 - 40 = 60.7 must be reported as
        // 60, not rounded to 61.
        last = std::make_shared<TextField>(Rect(10, 100.7, 200, 30));
        // The casts give the list one element type; without them the mix of text field and view
        // pointers would not compile.
        for (auto& v : {std::static_pointer_cast<View>(first), plain, std::static_pointer_cast<View>(last)}) root->addSubview(v);
        bar = KeyBoardWithToolBar::create();
        bar->setDelegate(listener);
        // The middle control is a plain view on purpose: stepping follows the list, not the
        // ability to take text.
        bar->setControlList({first, plain, last});
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<View> root, plain;
    std::shared_ptr<TextField> first, last;
    std::shared_ptr<KeyBoardWithToolBar> bar;
    std::shared_ptr<BarListener> listener = std::make_shared<BarListener>();
};

TEST_F(KeyboardBarTest, OffsetsStepsAndButtonStates) {
    // Being put in the control list is what gives a field the bar's accessory view; nothing in the
    // fixture assigns it directly.
    EXPECT_EQ(first->inputAccessoryView(), bar->inputAccessoryView());
    EXPECT_EQ(last->inputAccessoryView(), bar->inputAccessoryView());

    // Focus alone, without a step button, must make the bar adopt the field and report exactly one
    // offset.
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(listener->offsets, std::vector<int>{0});  // top at 30 <= 40
    EXPECT_FALSE(bar->prevButtonItem()->isEnabled());
    EXPECT_TRUE(bar->nextButtonItem()->isEnabled());
    bar->showPrevious();  // nothing before the first
    EXPECT_EQ(bar->currentControl(), first);

    bar->showNext();  // steps through the plain view
    EXPECT_EQ(bar->currentControl(), plain);
    EXPECT_TRUE(bar->prevButtonItem()->isEnabled());
    bar->showNext();
    EXPECT_EQ(bar->currentControl(), last);
    EXPECT_EQ(listener->offsets.back(), 60);  // 100.7 - 40 cut toward zero
    EXPECT_TRUE(last->isFirstResponder());
    EXPECT_FALSE(bar->nextButtonItem()->isEnabled());
    bar->showNext();
    EXPECT_EQ(bar->currentControl(), last);

    // Done has three effects that belong together: the field loses focus, the current control is
    // cleared, and the delegate is told once.
    bar->doneButtonItem()->performAction();
    EXPECT_FALSE(last->isFirstResponder());
    EXPECT_EQ(bar->currentControl(), nullptr);
    EXPECT_EQ(listener->done, 1);
}

TEST_F(KeyboardBarTest, ControlOutsideTheListDisablesBoth) {
    auto stray = std::make_shared<View>();
    // A control that is not in the list has no neighbours, so both buttons go off and a step
    // leaves it current instead of jumping to the start of the list.
    bar->setViewStatus(stray);
    EXPECT_FALSE(bar->prevButtonItem()->isEnabled());
    EXPECT_FALSE(bar->nextButtonItem()->isEnabled());
    bar->showNext();
    EXPECT_EQ(bar->currentControl(), stray);
}

TEST_F(KeyboardBarTest, WithoutADelegateThatPlacesTheContentThePageLiftsJustEnoughAndComesBack) {
    // the page below the bars; a field low on it would lie under the keyboard's bar (568 - 260)
    root->setFrame(Rect(0, 64, 320, 504));
    auto low = std::make_shared<TextField>(Rect(10, 250, 200, 30));
    root->addSubview(low);
    // A second bar is needed because the fixture's bar already has a delegate that places the
    // content, and that turns lifting off.
    auto plainBar = KeyBoardWithToolBar::create();
    plainBar->setLiftedView(root);
    plainBar->setControlList({first, low});

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(root->frame().y(), 64);  // clear of the keyboard: stays
    plainBar->showNext();
    ASSERT_TRUE(low->isFirstResponder());
    // The bar's top is at 568 - 260 = 308 and a gap of 4 puts the limit at 304. The field's bottom
    // is 64 + 250 + 30 = 344, so the page rises by 40.
    EXPECT_EQ(root->frame().y(), 64 - 40);  // window 314..344 stands at 304 with 4 to spare
    plainBar->showPrevious();
    // The lift is worked out anew for each control: the first field needs none, so the page
    // returns to 64 instead of staying raised.
    EXPECT_EQ(root->frame().y(), 64);
    plainBar->showNext();
    // Done is pressed while the page is lifted, to show that ending the editing also brings it
    // back.
    plainBar->doneButtonItem()->performAction();
    EXPECT_EQ(root->frame().y(), 64);

    // a delegate that scrolls the content itself: the page stays
    bar->setLiftedView(root);
    bar->setControlList({first, low});
    ASSERT_TRUE(low->becomeFirstResponder());
    EXPECT_EQ(root->frame().y(), 64);
}

TEST_F(KeyboardBarTest, AToastShownBeforeTheEditingBeganMovesAboveTheKeyboardItsBarBrings) {
    auto toast = ToastView::me();
    toast->show("定位成功，开始查找。", 3);
    const double before = toast->frame().maxY();
    // Without this precondition the last check would prove nothing, since a toast already high
    // enough would pass without moving.
    ASSERT_GT(before, 568 - Keyboard::kHeight - 44);  // where a toast stands without a keyboard
    ASSERT_TRUE(last->becomeFirstResponder());
    // The keyboard's top is read after the focus change, when the keyboard and its bar are up.
    EXPECT_LE(toast->frame().maxY(), Keyboard::top());
    toast->hidden();
}

// Plays data source and delegate at once, with a single column of rows. Cancels are counted apart
// from reports, so a cancel wrongly passed on as a row would show up in the reports.
class Chooser : public MyActionSheetDelegate, public PickerViewDataSource, public PickerViewTitleForRow {
public:
    std::vector<std::string> rows;
    std::vector<std::pair<int, bool>> reports;  // row, had a view
    int cancels = 0;
    int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) override { return int(rows.size()); }
    // The index is not checked here, so the sheet must ask for rows below the count given above.
    std::string pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) override { return rows[size_t(row)]; }
    void didSelectedView(const std::shared_ptr<View>& v, int index, MyActionSheet&) override { reports.push_back({index, v != nullptr}); }
    void didCancelSheet(MyActionSheet&) override { ++cancels; }
};

class PickerSheetTest : public qy::testing::AppTest {
protected:
    void show(const std::vector<std::string>& rows, const std::string& version) {
        // The profile is copied and only its version changed, so the other device values stay as
        // the harness left them.
        auto d = DeviceProfile::current();
        d.systemVersion = version;
        DeviceProfile::setCurrent(d);
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        page = std::make_shared<BaseViewController>();
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        // The rows must be in place before the sheet is shown, because it asks its data source for
        // them.
        chooser->rows = rows;
        sheet = MyActionSheet::create();
        sheet->setDataSource(chooser);
        sheet->setDelegate(chooser);
        sheet->showInView(page->view());
        RunLoop::main().advance(1);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<BaseViewController> page;
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
    std::shared_ptr<MyActionSheet> sheet;
};

TEST_F(PickerSheetTest, FromVersion8RowsAreAlertActionsAndCancelChoosesNothing) {
    show({"一队", "二队", "三队", "四队"}, "8.4");
    ASSERT_TRUE(sheet->ios8Sheet());
    EXPECT_EQ(sheet->ios8Sheet()->title(), "请选择");
    auto actions = sheet->ios8Sheet()->actions();
    // Four rows plus the cancel action, which comes last; row indexes therefore match action
    // indexes from 0.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions.back()->title(), "取消");
    ASSERT_TRUE(driver().tapAlertButton("四队"));
    RunLoop::main().advance(1);
    // The same sheet object is shown a second time, so it must be usable again after a choice
    // closed it.
    sheet->showInView(page->view());
    RunLoop::main().advance(1);
    ASSERT_TRUE(driver().tapAlertButton("取消"));
    RunLoop::main().advance(1);
    // Only the tapped row is reported; cancel is told as a cancel, never as a row.
    EXPECT_EQ(chooser->reports, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(chooser->cancels, 1);
    EXPECT_TRUE(AlertController::visibleAlertControllers().empty());
}

TEST_F(PickerSheetTest, FromVersion8NoRowsGivesOnlyCancelReportingNoRow) {
    // 8.0 is the lowest version that takes the alert form, so the boundary itself is covered here.
    show({}, "8.0");
    ASSERT_EQ(sheet->ios8Sheet()->actions().size(), 1u);
    ASSERT_TRUE(driver().tapAlertButton("取消"));
    RunLoop::main().advance(1);
    EXPECT_TRUE(chooser->reports.empty());
    EXPECT_EQ(chooser->cancels, 1);
}

TEST_F(PickerSheetTest, BelowVersion8TheDoneButtonReportsTheWheelRow) {
    show({"A", "B", "C"}, "7.1");
    ASSERT_TRUE(sheet->sheet());
    EXPECT_TRUE(sheet->sheet()->isVisible());
    sheet->selectRow(2, 0);
    // Segment 0 is the done button. The index is set first because the handler runs on the
    // ValueChanged event sent next.
    sheet->control()->setSelectedSegmentIndex(0);
    sheet->control()->sendActionsForControlEvents(ValueChanged);
    RunLoop::main().advance(1);
    // The count is asserted, not merely expected, because the next line reads the first element.
    ASSERT_EQ(chooser->reports.size(), 1u);
    EXPECT_EQ(chooser->reports[0].first, 2);
    EXPECT_FALSE(sheet->sheet()->isVisible());
}

// Whichever form the sheet takes, opening it takes the keyboard away, as on the phone.
TEST_F(PickerSheetTest, EachFormOfTheSheetEndsTheEditing) {
    // Two versions below 8 and one above, so both the wheel and the alert are opened over an
    // active field.
    for (const char* version : {"6.1", "7.1", "8.4"}) {
        SCOPED_TRACE(version);
        auto d = DeviceProfile::current();
        d.systemVersion = version;
        DeviceProfile::setCurrent(d);
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        page = std::make_shared<BaseViewController>();
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        auto field = std::make_shared<TextField>(Rect(10, 300, 200, 30));
        page->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        // Editing must really be under way, or its absence after the sheet opens would mean
        // nothing.
        ASSERT_TRUE(Keyboard::editedView());
        chooser->rows = {"A", "B"};
        sheet = MyActionSheet::create();
        sheet->setDataSource(chooser);
        sheet->setDelegate(chooser);
        sheet->showInView(page->view());
        RunLoop::main().advance(1);
        EXPECT_FALSE(Keyboard::editedView());
        // Closed before the next pass, which builds a new window and sheet under another version.
        sheet->hidden();
        RunLoop::main().advance(1);
    }
}

TEST(SimpleDateFormatTest, DefaultPatternReadsHyphenatedDatesOnly) {
    auto day = SimpleDateFormat::defaultFormatDate("2026-03-09");
    ASSERT_TRUE(day);
    // The result is in seconds since the epoch and stands for midnight in local time, so it is
    // broken down with localtime_r; a UTC breakdown would give hour 0 only where the offset is
    // zero.
    std::time_t t = std::time_t(*day);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_year + 1900, 2026);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 9);
    EXPECT_EQ(local.tm_hour, 0);
    // A wrong separator, empty text, plain words and an impossible month and day each give no
    // value; month 13 is refused, not rolled over into the next year.
    for (const char* bad : {"2026/03/09", "", "tomorrow", "2026-13-40"})
        EXPECT_FALSE(SimpleDateFormat::defaultFormatDate(bad)) << bad;
    EXPECT_TRUE(SimpleDateFormat::formatDate("09/03/2026 08:30", "dd/MM/yyyy HH:mm"));
}

}  // namespace
