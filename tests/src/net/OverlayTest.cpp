// The toast and the busy indicator on the virtual clock.

#include <gtest/gtest.h>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Animation.h"
#include "platform/view/Screen.h"
#include "platform/view/Window.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

namespace {

using platform::RunLoop;
using qy::LoadingView;
using qy::ToastView;

// Runs the toast and the busy indicator on a virtual clock, so fades and delays pass in exact
// steps without real waiting. Both are single shared views that outlive a test: SetUp gives them a
// fresh key window with a full-size page in it, and TearDown hides them again. The tests show or
// hide an overlay, move the clock with advance(), then look at its superview, its presentation
// alpha or a hit test. Most cases turn on timing, above all on what a new show does to a fade
// already running.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that whatever is scheduled from here on is timed by the virtual clock.
        RunLoop::main().setClock(std::make_shared<platform::VirtualClock>());
        platform::DeviceProfile::reset();
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
        page = std::make_shared<platform::View>(window->bounds());
        window->addSubview(page);
    }
    void TearDown() override {
        // The overlays are hidden while their window is still the key window and the virtual clock
        // still runs. Then the pending tasks are drained and the animator is reset, so that no old
        // fade reaches into the next test.
        ToastView::me()->hidden();
        LoadingView::hideWithAnimated(false);
        RunLoop::main().runUntilIdle();
        platform::Animator::shared().reset();
        platform::Window::resetKeyWindow();
        platform::DeviceProfile::reset();
        RunLoop::main().setClock(std::make_shared<platform::MonotonicClock>());
    }
    static void advance(double s) { RunLoop::main().advance(s); }
    // Compares by pointer and adds 0 or 1 for each subview, so a view inserted twice would count
    // 2.
    int countIn(const platform::View& host, const platform::View* v) {
        int n = 0;
        for (const auto& s : host.subviews()) n += s.get() == v;
        return n;
    }
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> page;
};

TEST_F(OverlayTest, ToastFadesOverItsDurationThenGoes) {
    platform::DeviceProfile small;
    // The height is fixed because the frame below is given in absolute numbers.
    small.screenHeight = 480;
    platform::DeviceProfile::setCurrent(small);
    auto toast = ToastView::me();
    toast->show("请输入用户名", 3.0);
    EXPECT_TRUE(toast->isShowing());
    EXPECT_EQ(toast->superview(), window);
    EXPECT_EQ(toast->frame(), platform::Rect(50, 210, 220, 65));
    EXPECT_EQ(toast->msgLabel()->text(), "请输入用户名");
    EXPECT_EQ(toast->msgLabel()->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 1.0);

    advance(1.5);
    EXPECT_TRUE(toast->isShowing());
    // Halfway the alpha need only lie strictly between the ends, which leaves the curve of the
    // fade open.
    EXPECT_GT(toast->presentationAlpha(), 0.0);
    EXPECT_LT(toast->presentationAlpha(), 1.0);
    // 1.5 + 1.6 = 3.1 s, just past the duration of 3.0.
    advance(1.6);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_FALSE(toast->superview());
}

TEST_F(OverlayTest, ANewerToastReplacesTheOldAtOnceAndTheOldFadeRemovesNothing) {
    auto toast = ToastView::me();
    toast->show("first", 3.0);
    advance(1.0);
    // Shown at 1.0 s for 5 s, so it ends at 6.0, while the first fade would have ended at 3.0.
    toast->show("second", 5.0);
    EXPECT_EQ(countIn(*window, toast.get()), 1);
    EXPECT_EQ(toast->message(), "second");
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 1.0);

    // Now at 3.5 s. The end of the first fade must not take away the view, which is the same
    // object for both messages.
    advance(2.5);  // past the end of the first fade
    EXPECT_TRUE(toast->isShowing());
    EXPECT_EQ(toast->superview(), window);
    EXPECT_GT(toast->presentationAlpha(), 0.0);

    // Now at 6.1 s.
    advance(2.6);  // past the end of the second
    EXPECT_FALSE(toast->isShowing());
    EXPECT_FALSE(toast->superview());
}

TEST_F(OverlayTest, AToastOfNoDurationShowsNothingAndLeavesAFadingOneAlone) {
    auto toast = ToastView::me();
    for (double d : {0.0, -1.0}) {
        toast->show("nothing", d);
        EXPECT_FALSE(toast->isShowing());
        EXPECT_FALSE(toast->superview());
    }
    toast->show("fading", 2.0);
    advance(1.0);
    // Asked at 1.0 s of a 2 s fade. It changes neither the text nor the time left, so the toast is
    // gone at 2.1 s.
    toast->show("ignored", 0);
    EXPECT_EQ(toast->message(), "fading");
    EXPECT_TRUE(toast->isShowing());
    advance(1.1);
    EXPECT_FALSE(toast->superview());
}

TEST_F(OverlayTest, IndicatorIsOneBoardCentredInTheWindowLeavingTheRestUsable) {
    LoadingView::showImage(nullptr, "通讯中，请稍候...", false);
    LoadingView::showImage(nullptr, "second", false);
    auto v = LoadingView::shareInstance();
    EXPECT_EQ(countIn(*window, v.get()), 1);
    // Last in the list means drawn on top and asked first in a hit test.
    EXPECT_EQ(window->subviews().back(), v);
    EXPECT_EQ(v->labelInfo()->text(), "second");
    EXPECT_TRUE(v->activityView()->isAnimating());
    EXPECT_TRUE(v->imageView()->isHidden());
    EXPECT_TRUE(v->backgroundView()->isHidden());
    EXPECT_EQ(v->frame().size, (platform::Size{200, 120}));
    EXPECT_DOUBLE_EQ(v->frame().midX(), window->bounds().midX());
    EXPECT_DOUBLE_EQ(v->frame().midY(), window->bounds().midY());

    // Touches outside the board reach the page beneath; on the board they stop there.
    EXPECT_EQ(window->hitTest({10, 10}), page);
    // The centre lies on the board, so the hit is the board itself or something inside it, never
    // the page.
    auto onBoard = window->hitTest({window->bounds().midX(), window->bounds().midY()});
    ASSERT_TRUE(onBoard);
    EXPECT_TRUE(onBoard == v || onBoard->isDescendantOf(v.get()));
}

TEST_F(OverlayTest, ModalIndicatorCoversTheHostDimmed) {
    LoadingView::showDefaultLoadingView();
    auto v = LoadingView::shareInstance();
    EXPECT_EQ(v->frame(), window->bounds());
    EXPECT_FALSE(v->backgroundView()->isHidden());
    EXPECT_EQ(v->labelInfo()->text(), "Loading...");
    // By 0.6 s the fade-in is complete.
    advance(0.6);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0);
    // The same point reaches the page when the indicator is not modal; here the cover takes it.
    auto hit = window->hitTest({10, 10});
    EXPECT_TRUE(hit == v || (hit && hit->isDescendantOf(v.get())));
}

TEST_F(OverlayTest, HidingAtOnceOrFadingAndAShowDuringTheFadeStays) {
    auto v = LoadingView::shareInstance();
    LoadingView::hideWithAnimated(true);  // nothing shown: nothing happens
    LoadingView::hideWithAnimated(false);
    EXPECT_FALSE(v->superview());

    LoadingView::showImage(nullptr, "a", false);
    LoadingView::hideWithAnimated(false);
    EXPECT_FALSE(v->superview());

    LoadingView::showImage(nullptr, "b", false);
    LoadingView::hideWithAnimated(true);
    // At 0.4 s the board is still attached and at 0.6 s it is gone: a fading hide removes it only
    // at its end, not when it is called.
    advance(0.4);
    EXPECT_EQ(v->superview(), window);
    advance(0.2);
    EXPECT_FALSE(v->superview());

    LoadingView::showImage(nullptr, "c", false);
    LoadingView::hideWithAnimated(true);
    advance(0.2);
    // Shown again 0.2 s into the fade. The second that follows runs well past the old fade's end,
    // which must neither remove the board nor leave it half transparent.
    LoadingView::showImage(nullptr, "d", false);
    advance(1.0);
    EXPECT_EQ(v->superview(), window);
    EXPECT_EQ(v->labelInfo()->text(), "d");
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0);
}

TEST_F(OverlayTest, AutoHideFadesTwoSecondsLaterUnlessShownAgain) {
    auto v = LoadingView::shareInstance();
    LoadingView::showImage(nullptr, "x", true);
    advance(1.9);
    EXPECT_EQ(v->superview(), window);
    // Now at 2.6 s: the delay of 2 s and the fade after it are both over.
    advance(0.7);
    EXPECT_FALSE(v->superview());

    LoadingView::showImage(nullptr, "x", true);
    advance(1.0);
    // Replaces a show whose automatic hide was due at 2 s. At 4 s the board is still there, so the
    // later show has cancelled it.
    LoadingView::showImage(nullptr, "stays", false);
    advance(3.0);
    EXPECT_EQ(v->superview(), window);
}

TEST_F(OverlayTest, AnImageTakesTheSpinnersPlace) {
    auto image = platform::Image::create(10, 10);
    LoadingView::showImage(image, "done", false);
    auto v = LoadingView::shareInstance();
    EXPECT_FALSE(v->imageView()->isHidden());
    EXPECT_FALSE(v->activityView()->isAnimating());
    // The image frame is the spinner's grown by 5 on each side: its origin moves by -5 and both
    // width and height gain 10.
    const auto spinner = v->activityView()->frame();
    EXPECT_EQ(v->imageView()->frame(),
              platform::Rect(spinner.x() - 5, spinner.y() - 5, spinner.width() + 10, spinner.height() + 10));
    // A show without an image must undo the one before, since the same view is used again.
    LoadingView::showImage(nullptr, "again", false);
    EXPECT_TRUE(v->imageView()->isHidden());
    EXPECT_TRUE(v->activityView()->isAnimating());
}

}  // namespace
