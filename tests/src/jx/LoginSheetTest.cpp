// The school picker opened while the keyboard is up, on the small and the tall screen of the
// systems that show a wheel: the editing ends, the sheet stands whole at the bottom on its own
// panel, its 完成 is reached by a finger, and 完成 without a turn keeps the school chosen now.

#include "platform/view/ActionSheet.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Window.h"
#include "tests/src/jx/JxFixture.h"
#include "tests/src/jx/SheetDevices.h"
#include "ui/MyActionSheet.h"

namespace qy::testing {
namespace {

using platform::Rect;
using platform::Value;

class LoginSheetTest : public JxTest, public ::testing::WithParamInterface<SheetDevice> {
protected:
    // The device of the case, and a stored student to log in as.
    void beforeLaunch() override {
        GetParam().makeCurrent();
        // an earlier run's student of the second school, without automatic login
        auto store = Value::dictionary();
        store.set("user", "S2024001");
        store.set("JxFlag", school(1));
        store.set("autoLogin", "NO");
        ASSERT_TRUE(platform::PropertyList::write(storePath(), store));
        ASSERT_TRUE(StoreListHelper::saveSchoolPassword("Jx#demo2"));
    }
};

TEST_P(LoginSheetTest, ThePickerOpenedWhileTypingStandsWholeAtTheBottomAndKeepsTheSchool) {
    auto page = openLogin();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
    ASSERT_TRUE(driver().replaceText(page->loginCell()->user(), "S2024002"));
    // the password's field scrolls the page up for the keyboard
    ASSERT_TRUE(driver().replaceText(page->loginCell()->password(), "Jx#demo2"));
    ASSERT_TRUE(platform::Keyboard::frame()) << "the keyboard is up";
    driver().advance(1.0);
    ASSERT_GT(page->scrollView()->contentOffset().y, 0.0);

    ASSERT_TRUE(driver().tap(page->xqCell()->schoolLabel())) << screen();
    driver().advance(1.0);
    EXPECT_FALSE(platform::Keyboard::editedView()) << "the sheet ends the editing";
    EXPECT_EQ(page->scrollView()->contentOffset().y, 0.0) << "and the page comes back down, as after 完成";
    auto sheet = page->sheet();
    ASSERT_TRUE(sheet && sheet->sheet() && sheet->sheet()->isVisible());
    const Rect screenRect = GetParam().screen();
    const Rect panel = sheet->sheet()->convertRectToView(sheet->sheet()->bounds(), nullptr);
    EXPECT_EQ(panel.maxY(), screenRect.maxY()) << "at the bottom";
    for (const auto& part : {std::static_pointer_cast<platform::View>(sheet), std::static_pointer_cast<platform::View>(sheet->control())}) {
        const Rect r = part->convertRectToView(part->bounds(), nullptr);
        EXPECT_TRUE(within(r, screenRect)) << "whole on screen: " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_TRUE(within(r, panel)) << "on the sheet's panel";
    }
    EXPECT_EQ(sheet->sheet()->backgroundColor().a, 1.0) << "the wheel is not drawn straight over the page";
    EXPECT_EQ(sheet->selectedRowInComponent(0), 1) << "the wheel opens at the school chosen now";

    // 完成 without a turn: the school stays
    ASSERT_TRUE(driver().tap(sheet->control())) << "a finger reaches 完成\n" << screen();
    driver().advance(1.0);
    EXPECT_FALSE(sheet->sheet()->isVisible());
    EXPECT_EQ(page->selectedSchool()["schoolName"], Value("东湾驾校"));
    EXPECT_FALSE(page->isUp());
}

INSTANTIATE_TEST_SUITE_P(Devices, LoginSheetTest, kSheetDevices, sheetDeviceName);

}  // namespace
}  // namespace qy::testing
