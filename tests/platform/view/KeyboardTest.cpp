// The keyboard a field brings up, with the field's bar above it, and how far a page must lift
// for the field to stand whole above them without passing under the bars above the page.

#include <gtest/gtest.h>

#include "platform/view/Keyboard.h"
#include "platform/view/Screen.h"
#include "platform/view/TextField.h"
#include "platform/view/Toolbar.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;

namespace {

class KeyboardTest : public viewctl::ViewCtlTest {
protected:
    // A page laid out below the status and navigation bars, as its navigation controller does.
    std::shared_ptr<View> page() {
        if (!m_page) {
            Rect screen = Screen::main().bounds();
            m_page = std::make_shared<View>(Rect(0, 64, screen.width(), screen.height() - 64));
            window->addSubview(m_page);
        }
        return m_page;
    }
    std::shared_ptr<TextField> field(Rect inPage, bool withBar) {
        auto f = std::make_shared<TextField>(inPage);
        if (withBar) f->setInputAccessoryView(std::make_shared<Toolbar>(Rect(0, 0, 320, 44)));
        page()->addSubview(f);
        return f;
    }
    std::shared_ptr<View> m_page;
};

TEST_F(KeyboardTest, AnEditedFieldsKeyboardTakesItsBarAndIsGoneWhenTheEditingEnds) {
    const double h = Screen::main().bounds().height();
    auto f = field(Rect(20, 40, 280, 40), true);
    EXPECT_FALSE(Keyboard::frame());
    EXPECT_EQ(Keyboard::top(), h);
    ASSERT_TRUE(f->becomeFirstResponder());
    ASSERT_TRUE(Keyboard::frame());
    EXPECT_EQ(*Keyboard::frame(), Rect(0, h - Keyboard::kHeight - 44, 320, Keyboard::kHeight + 44));
    EXPECT_EQ(Keyboard::top(), h - Keyboard::kHeight - 44);
    f->resignFirstResponder();
    EXPECT_FALSE(Keyboard::frame());
}

TEST_F(KeyboardTest, ALiftIsWhatTheFieldNeedsAndStopsBelowTheBars) {
    // the keyboard's bar starts at screen height - 216 - 44; 4 points stay between it and the field
    const double barTop = Screen::main().bounds().height() - Keyboard::kHeight - 44;
    struct Case {
        const char* what;
        double top, height;  // in the page (which starts at window y 64)
        bool withBar;
        double lift;
    } cases[] = {
        {"clear of the keyboard", 20, 40, true, 0},
        {"just clear of the bar", barTop - 64 - 44, 40, true, 0},
        {"under the bar", barTop - 64, 40, true, 44},
        {"under the keys, no bar", barTop - 64 + 44, 40, false, 44},
        {"taller than the room: its top stays below the bars", 30, barTop - 64, true, 26},
        {"at the page's top already", 2, barTop, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = field(Rect(20, c.top, 280, c.height), c.withBar);
        EXPECT_DOUBLE_EQ(Keyboard::liftFor(*page(), *f), c.lift);
        f->removeFromSuperview();
    }
}

}  // namespace
