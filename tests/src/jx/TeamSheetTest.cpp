// The coach picker of the team switch form opened while a reason is being typed, on the
// small and the tall screen of the systems that show a wheel: the editing ends, the sheet
// stands whole at the bottom, its 完成 is reached and keeps the coach chosen now.

#include "jx/UpdateTeamViewController.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/Keyboard.h"
#include "platform/view/TextView.h"
#include "tests/src/jx/JxTeamFixture.h"
#include "tests/src/jx/SheetDevices.h"
#include "ui/MyActionSheet.h"

namespace qy::testing {
namespace {

using platform::Rect;
using platform::Value;

class TeamSheetTest : public JxTeamTest, public ::testing::WithParamInterface<SheetDevice> {
protected:
    // The device of the case.
    void beforeLaunch() override { GetParam().makeCurrent(); }
};

TEST_P(TeamSheetTest, TheCoachPickerOpenedWhileTypingStandsWholeAtTheBottomAndKeepsTheCoach) {
    auto form = open<UpdateTeamViewController>("UpdateTeamViewController");
    ASSERT_TRUE(form);
    form->loadWithNew(Value("三队"), Value("一队"));
    settleReplies();
    form->didSelectedView(nullptr, 2, *form->sheet());  // a reason about the coach
    ASSERT_FALSE(form->jlButton()->isHidden());
    // the second coach, chosen on the wheel
    ASSERT_TRUE(driver().tap(form->jlButton())) << screen();
    auto sheet = form->sheet1();
    ASSERT_TRUE(sheet && sheet->sheet());
    sheet->pickRow(1, 0);
    ASSERT_TRUE(driver().tap(sheet->control())) << screen();
    driver().advance(1.0);
    ASSERT_EQ(form->selectedTeacher()["name"], Value("李秀英"));

    ASSERT_TRUE(driver().typeText(form->reseanInput(), "教练常迟到"));
    ASSERT_TRUE(platform::Keyboard::frame()) << "the keyboard is up";
    ASSERT_TRUE(driver().tap(form->jlButton())) << screen();
    driver().advance(1.0);
    EXPECT_FALSE(platform::Keyboard::editedView()) << "the sheet ends the editing";
    ASSERT_TRUE(sheet->sheet()->isVisible());
    const Rect panel = sheet->sheet()->convertRectToView(sheet->sheet()->bounds(), nullptr);
    EXPECT_EQ(panel.maxY(), GetParam().height) << "at the bottom";
    for (const auto& part : {std::static_pointer_cast<platform::View>(sheet), std::static_pointer_cast<platform::View>(sheet->control())}) {
        const Rect r = part->convertRectToView(part->bounds(), nullptr);
        EXPECT_TRUE(within(r, GetParam().screen())) << "whole on screen: " << r.y() << "+" << r.height();
        EXPECT_TRUE(within(r, panel)) << "on the sheet's panel";
    }
    EXPECT_EQ(sheet->sheet()->backgroundColor().a, 1.0);
    EXPECT_EQ(sheet->selectedRowInComponent(0), 1) << "the wheel opens at the coach chosen now";

    ASSERT_TRUE(driver().tap(sheet->control())) << "a finger reaches 完成\n" << screen();
    driver().advance(1.0);
    EXPECT_FALSE(sheet->sheet()->isVisible());
    EXPECT_EQ(form->selectedTeacher()["name"], Value("李秀英"));
}

INSTANTIATE_TEST_SUITE_P(Devices, TeamSheetTest, kSheetDevices, sheetDeviceName);

}  // namespace
}  // namespace qy::testing
