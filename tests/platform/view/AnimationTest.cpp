/*
 * Checks when animated values move and when their callbacks arrive, on a clock that the tests push
 * forward by hand. A test starts a change through a block, a begin and commit pair or a scroll
 * view, advances the loop and compares the strings its callbacks logged. View properties take
 * their target at once and only the presentation values lag behind, whereas a scroll view's
 * contentOffset itself travels with the clock. The main loop and the Animator are shared by the
 * whole process, so the fixture resets them between tests.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/view/Animation.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

using namespace platform;

namespace {
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Work queued by an earlier test is dropped before the virtual clock goes in; from then on
        // time passes only as the loop is told to advance.
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override {
        // Groups still running would otherwise be counted by the next test's activeGroups() check.
        Animator::shared().reset();
        RunLoop::main().reset();
    }
    RunLoop& loop = RunLoop::main();
};

struct Toast : AnimationDidStopDelegate {
    std::vector<std::string> stops;
    void animationDidStop(const std::string& id, bool finished, const std::any& context) override {
        // any_cast throws unless the context holds exactly a std::string, so callers must pass one
        // and not a bare literal. Without a context the entry ends in "-".
        std::string ctx = context.has_value() ? std::any_cast<std::string>(context) : "-";
        stops.push_back(id + (finished ? ":done:" : ":cut:") + ctx);
    }
};
}  // namespace

TEST_F(AnimationTest, CompletionsRunInOrderOfTheirEndOnTheVirtualClock) {
    auto a = make<View>(Rect(0, 0, 10, 10)), b = make<View>(Rect(0, 0, 10, 10)), c = make<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> done;
    // Started first but ending last: a delay of 1 s and then 0.5 s puts its end at 1.5, after b at
    // 0.3 and c at 1.
    View::animate(0.5, 1.0, AnimationCurve::Linear, {}, [&] { a->setAlpha(0); },
                  [&](bool f) { done.push_back(std::string("a@1.5:") + (f ? "yes" : "no")); });
    View::animate(0.3, [&] { b->setFrame(Rect(100, 0, 10, 10)); }, [&](bool f) { done.push_back(std::string("b@0.3:") + (f ? "yes" : "no")); });
    View::animate(1.0, [&] { c->setCenter({50, 50}); }, [&](bool f) { done.push_back(std::string("c@1:") + (f ? "yes" : "no")); });

    // the targets hold at once for layout and touches
    EXPECT_EQ(a->alpha(), 0);
    EXPECT_EQ(b->frame(), Rect(100, 0, 10, 10));
    // what shows on screen is still the start
    EXPECT_EQ(a->presentationAlpha(), 1);
    EXPECT_EQ(b->presentationFrame(), Rect(0, 0, 10, 10));

    // Halfway through b's 0.3 s. Only the bounds are checked, since this call does not name a
    // curve.
    loop.advance(0.15);
    EXPECT_TRUE(done.empty());
    EXPECT_GT(b->presentationFrame().x(), 0);
    EXPECT_LT(b->presentationFrame().x(), 100);
    loop.advance(1.1);  // t = 1.25: a is halfway through its 0.5 s after its 1 s delay
    EXPECT_EQ(done, (std::vector<std::string>{"b@0.3:yes", "c@1:yes"}));
    EXPECT_NEAR(a->presentationAlpha(), 0.5, 1e-9);
    loop.advance(1);
    EXPECT_EQ(done, (std::vector<std::string>{"b@0.3:yes", "c@1:yes", "a@1.5:yes"}));
    EXPECT_EQ(a->presentationAlpha(), 0);
    EXPECT_EQ(Animator::shared().activeGroups(), 0u);
}

TEST_F(AnimationTest, ANewerAnimationOfTheSamePropertyCutsTheOlderShort) {
    auto v = make<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> done;
    View::animate(2.0, [&] { v->setAlpha(0); }, [&](bool f) { done.push_back(f ? "first:yes" : "first:no"); });
    loop.advance(1.0);
    // the second starts from what shows now, half faded
    v->setAlpha(1);
    // The line above puts the target back to 1, so there is a change to animate, and
    // beginFromCurrentState makes it start from the 0.5 on screen instead of that 1.
    View::animate(1.0, 0, AnimationCurve::Linear, {.beginFromCurrentState = true}, [&] { v->setAlpha(0); },
                  [&](bool f) { done.push_back(f ? "second:yes" : "second:no"); });
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-9);
    // The cut is reported through the loop without the clock moving, so the second animation
    // cannot have ended yet.
    loop.runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"first:no"}));
    loop.advance(1.0);  // the first one's old end passes quietly
    EXPECT_EQ(done, (std::vector<std::string>{"first:no", "second:yes"}));

    // another property of the same view is not cut
    done.clear();
    // Alpha and centre are tracked apart, so both finish with yes, the shorter one first.
    View::animate(1.0, [&] { v->setAlpha(1); }, [&](bool f) { done.push_back(f ? "alpha:yes" : "alpha:no"); });
    View::animate(0.5, [&] { v->setCenter({40, 40}); }, [&](bool f) { done.push_back(f ? "move:yes" : "move:no"); });
    loop.advance(2);
    EXPECT_EQ(done, (std::vector<std::string>{"move:yes", "alpha:yes"}));
}

TEST_F(AnimationTest, NamedBlocksTellTheirDelegateWhetherTheyFinished) {
    auto toast = std::make_shared<Toast>();
    auto first = make<View>(Rect(0, 0, 220, 65));
    View::beginAnimations("start_anim", std::string("one"));
    View::setAnimationDuration(3.0);
    View::setAnimationDelegate(toast);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    first->setAlpha(0);
    View::commitAnimations();
    loop.advance(1.0);
    // a second toast: same view, same property
    first->setAlpha(1);
    View::beginAnimations("start_anim");
    View::setAnimationDuration(2.0);
    View::setAnimationDelegate(toast);
    first->setAlpha(0);
    View::commitAnimations();
    // Enough for the cut to be told while the second block still has 1.9 s to run.
    loop.advance(0.1);
    EXPECT_EQ(toast->stops, (std::vector<std::string>{"start_anim:cut:one"}));
    loop.advance(5);
    EXPECT_EQ(toast->stops, (std::vector<std::string>{"start_anim:cut:one", "start_anim:done:-"}));

    // a delegate that went away is not called; a commit without a begin is ignored
    std::weak_ptr<Toast> gone = toast;
    View::beginAnimations("x");
    View::setAnimationDelegate(toast);
    first->setAlpha(1);
    View::commitAnimations();
    // This was the last strong reference. The expired pointer below proves that a running
    // animation does not keep its delegate alive.
    toast.reset();
    EXPECT_TRUE(gone.expired());
    View::commitAnimations();
    loop.advance(1);
    EXPECT_EQ(Animator::shared().activeGroups(), 0u);
}

TEST_F(AnimationTest, RemovingAViewsAnimationsEndsThemUnfinished) {
    auto v = make<View>(Rect(0, 0, 10, 10));
    // Optional, so that a completion never called can be told from one called with false.
    std::optional<bool> finished;
    View::animate(1.0, [&] { v->setTransform(Transform::scale(2, 2)); }, [&](bool f) { finished = f; });
    EXPECT_TRUE(Animator::shared().isAnimating(*v));
    v->removeAllAnimations();
    loop.runUntilIdle();
    ASSERT_TRUE(finished.has_value());
    EXPECT_FALSE(*finished);
    // Removal does not freeze the view midway: what shows goes straight to the target.
    EXPECT_EQ(v->presentationTransform(), Transform::scale(2, 2));
}

namespace {
// Steps are only counted, as their number depends on how the clock is divided; the events that
// mark a phase go to the log, with the offset cut to a whole number.
struct Scroller : ScrollViewDidScroll, ScrollViewDidEndScrollingAnimation, ScrollViewWillBeginDragging,
                  ScrollViewDidEndDragging, ScrollViewDidEndDecelerating {
    std::vector<std::string> log;
    int scrolls = 0;
    void scrollViewDidScroll(const std::shared_ptr<ScrollView>&) override { ++scrolls; }
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>& sv) override {
        log.push_back("endAnimation@" + std::to_string(int(sv->contentOffset().x)));
    }
    void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) override { log.push_back("willDrag"); }
    void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>&, bool decelerate) override {
        log.push_back(decelerate ? "endDrag:decelerate" : "endDrag");
    }
    void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& sv) override {
        log.push_back("endDecelerating@" + std::to_string(int(sv->contentOffset().x)));
    }
};
}  // namespace

TEST_F(AnimationTest, ScrollOffsetsAnimateOverTheClockAndPagingSettlesOnAPage) {
    auto d = std::make_shared<Scroller>();
    auto sv = make<ScrollView>(Rect(0, 0, 320, 100));
    sv->setContentSize({320 * 4, 100});
    sv->setDelegate(d);
    sv->setContentOffset({640, 0}, true);
    EXPECT_EQ(sv->contentOffset().x, 0);
    loop.advance(0.15);
    EXPECT_GT(sv->contentOffset().x, 0);
    EXPECT_LT(sv->contentOffset().x, 640);
    loop.advance(0.5);
    EXPECT_EQ(sv->contentOffset().x, 640);
    EXPECT_GT(d->scrolls, 2);
    EXPECT_EQ(d->log, (std::vector<std::string>{"endAnimation@640"}));

    d->log.clear();
    sv->setPagingEnabled(true);
    // 640 - 200 = 440, which is below 480, the middle between the pages at 320 and 640, so it
    // settles on 320.
    sv->dragBy({-200, 0});  // back past the middle of the previous page
    loop.advance(1);
    EXPECT_EQ(d->log, (std::vector<std::string>{"willDrag", "endDrag:decelerate", "endDecelerating@320"}));
    d->log.clear();
    // The furthest offset is the content width less one page, 1280 - 320 = 960.
    sv->dragBy({5000, 0});  // beyond the end stops at the last page
    loop.advance(1);
    EXPECT_EQ(sv->contentOffset().x, 960);
    sv->setScrollEnabled(false);
    // Had this drag counted, the offset would have left 960 for about 460.
    sv->dragBy({-500, 0});
    EXPECT_EQ(sv->contentOffset().x, 960);
}
