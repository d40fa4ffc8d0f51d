/*
 * Checks the view tree without a window: how a parent's resize passes to its children, which view
 * a touch lands on, how the order and parent of views change, and how layers and transforms act.
 * The tests build small trees by hand, change one thing and read frames, parents or hitTest back.
 * The order of adding matters, since a later sibling lies in front of an earlier one, and a child
 * follows a resize only if it was added before it.
 */
#include <gtest/gtest.h>

#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/View.h"

using namespace platform;

namespace {
std::string str(Rect r) {
    return std::to_string(int(r.x())) + "," + std::to_string(int(r.y())) + " " + std::to_string(int(r.width())) + "x" +
           std::to_string(int(r.height()));
}
}  // namespace

// A 100-wide parent grows to 200 and 100-high to 160: each mask's frame afterwards.
TEST(Autoresizing, FlexiblePartsShareTheChangeInProportion) {
    // The child is 30 by 40 at (10, 20) in a parent of 100 by 100, which leaves 60 on the right
    // and 40 below. The parent gains 100 across and 60 down, and each axis is worked out by
    // itself.
    struct Case {
        unsigned mask;
        Rect expected;
    } cases[] = {
        {AutoresizingNone, Rect(10, 20, 30, 40)},
        {FlexibleWidth, Rect(10, 20, 130, 40)},
        {FlexibleLeftMargin, Rect(110, 20, 30, 40)},
        {FlexibleRightMargin, Rect(10, 20, 30, 40)},
        {FlexibleHeight, Rect(10, 20, 30, 100)},
        {FlexibleTopMargin, Rect(10, 80, 30, 40)},
        // left margin 10 and right margin 60 share 100 as 10:60
        {FlexibleLeftMargin | FlexibleRightMargin, Rect(10 + 100.0 * 10 / 70, 20, 30, 40)},
        // width 30 and right margin 60 share 100 as 30:60
        {FlexibleWidth | FlexibleRightMargin, Rect(10, 20, 30 + 100.0 * 30 / 90, 40)},
        // top 20, height 40, bottom 40 all flexible share 60 as 20:40:40
        {FlexibleTopMargin | FlexibleHeight | FlexibleBottomMargin, Rect(10, 20 + 12, 30, 40 + 24)},
    };
    for (auto& c : cases) {
        auto parent = make<View>(Rect(0, 0, 100, 100));
        auto child = make<View>(Rect(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 160));
        Rect f = child->frame();
        // A share such as 100 * 10 / 70 = 14.2857 has no exact double, so the frames are compared
        // with a small margin.
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << "mask " << c.mask << " got " << str(f);
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << "mask " << c.mask << " got " << str(f);
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << "mask " << c.mask << " got " << str(f);
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << "mask " << c.mask << " got " << str(f);
    }
}

TEST(Autoresizing, NestedViewsFollowAndShrinkingNeverGoesNegative) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto bar = make<View>(Rect(0, 436, 320, 44));
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    auto button = make<View>(Rect(270, 7, 40, 30));
    button->setAutoresizingMask(FlexibleLeftMargin);
    root->addSubview(bar);
    bar->addSubview(button);
    // The root gains 160 in width and loses 160 in height. The bar keeps its height, moves up to
    // 436 - 160 = 276 and widens to 480; that change in turn moves the button to 270 + 160 = 430.
    root->setFrame(Rect(0, 0, 480, 320));
    EXPECT_EQ(bar->frame(), Rect(0, 276, 480, 44));
    EXPECT_EQ(button->frame(), Rect(430, 7, 40, 30));

    // turning it off on the parent keeps children put
    auto fixed = make<View>(Rect(0, 0, 100, 100));
    fixed->setAutoresizesSubviews(false);
    auto c = make<View>(Rect(0, 0, 100, 100));
    c->setAutoresizingMask(FlexibleWidth);
    fixed->addSubview(c);
    fixed->setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(c->frame().width(), 100);

    auto shrink = make<View>(Rect(0, 0, 100, 100));
    auto s = make<View>(Rect(0, 0, 20, 20));
    s->setAutoresizingMask(FlexibleWidth);
    shrink->addSubview(s);
    // The parent loses 90 and only the width may give, so plain arithmetic would make it 20 - 90 =
    // -70; it has to stop at 0 or above.
    shrink->setFrame(Rect(0, 0, 10, 100));
    EXPECT_GE(s->frame().width(), 0);
}

class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = make<View>(Rect(0, 0, 320, 480));
        back = make<Button>(Rect(0, 0, 320, 480));
        root->addSubview(back);
        front = make<Button>(Rect(10, 10, 100, 100));
        root->addSubview(front);
    }
    std::shared_ptr<View> root;
    std::shared_ptr<Button> back, front;
};

TEST_F(HitTest, FrontmostInteractiveVisibleViewWins) {
    EXPECT_EQ(root->hitTest({50, 50}), front);
    EXPECT_EQ(root->hitTest({200, 200}), back);
    EXPECT_EQ(root->hitTest({500, 50}), nullptr);
}

TEST_F(HitTest, HiddenTransparentAndNonInteractiveViewsLetTheTouchThrough) {
    struct Case {
        const char* what;
        std::function<void(View&)> change;
    } cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"alpha below 0.01", [](View& v) { v.setAlpha(0.005); }},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    for (auto& c : cases) {
        // Each case needs a new tree, or the change made by the one before would still be in it.
        SetUp();
        // the change on a parent view takes its subtree out as well
        auto holder = make<View>(Rect(10, 10, 100, 100));
        front->removeFromSuperview();
        // The holder stands at (10, 10), so the button goes to its corner and covers the same
        // place as before; (50, 50) still falls on it.
        front->setFrame(Rect(0, 0, 100, 100));
        holder->addSubview(front);
        root->addSubview(holder);
        ASSERT_EQ(root->hitTest({50, 50}), front) << c.what;
        c.change(*holder);
        EXPECT_EQ(root->hitTest({50, 50}), back) << c.what;
    }
}

TEST_F(HitTest, LabelsAndImagesDoNotTakeTouchesButTheirParentDoes) {
    auto label = make<Label>(Rect(0, 0, 50, 20));
    label->setText("Hello");
    front->addSubview(label);
    auto image = make<ImageView>(Rect(0, 30, 50, 20));
    front->addSubview(image);
    EXPECT_FALSE(label->isUserInteractionEnabled());
    EXPECT_FALSE(image->isUserInteractionEnabled());
    // (15, 15) lies on the label and (15, 45) on the image, both within the button, so the touch
    // falls to the button behind them.
    EXPECT_EQ(root->hitTest({15, 15}), front);
    EXPECT_EQ(root->hitTest({15, 45}), front);
    label->setUserInteractionEnabled(true);
    EXPECT_EQ(root->hitTest({15, 15}), label);
}

TEST_F(HitTest, SubviewsOutsideTheirParentAreNotHitAndScrolledContentIsFoundWhereItShows) {
    auto sticking = make<Button>(Rect(90, 90, 50, 50));  // half outside `front`
    front->addSubview(sticking);
    // This button spans 100 to 150 in the root, but its parent ends at 110. (105, 105) is inside
    // both; (130, 130) is on the button yet outside the parent, so the search does not get down to
    // it.
    EXPECT_EQ(root->hitTest({105, 105}), sticking);
    EXPECT_EQ(root->hitTest({130, 130}), back);

    auto scroll = make<ScrollView>(Rect(0, 200, 320, 100));
    scroll->setContentSize({320, 1000});
    auto row = make<Button>(Rect(0, 500, 320, 40));
    scroll->addSubview(row);
    root->addSubview(scroll);
    EXPECT_EQ(root->hitTest({10, 210}), scroll);
    // The row's top now shows at 200 + 500 - 490 = 210. A touch at 220 is 10 points into it, and
    // both conversions below agree with that.
    scroll->setContentOffset({0, 490});
    EXPECT_EQ(root->hitTest({10, 220}), row);
    EXPECT_EQ(row->convertPointFromView({10, 220}, nullptr), (Point{10, 10}));
    EXPECT_EQ(row->convertPointToView({0, 0}, nullptr), (Point{0, 210}));
}

TEST(ViewTree, TagsOrderAndCyclesAreHandled) {
    auto root = make<View>(Rect(0, 0, 100, 100));
    auto a = make<View>(), b = make<View>(), c = make<View>();
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    root->addSubview(a);
    a->addSubview(c);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(2), c);  // depth first: a's subtree comes before b
    EXPECT_EQ(root->viewWithTag(99), nullptr);

    root->bringSubviewToFront(a);
    EXPECT_EQ(root->subviews().back(), a);
    // The view is already a child, so it is placed anew and not listed twice. The end of the list
    // is the front.
    root->insertSubviewBelow(b, a);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a}));

    // a view cannot become its own descendant's child
    c->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    a->addSubview(a);
    EXPECT_EQ(a->superview(), root);

    // moving a view to another parent takes it from the first one
    b->addSubview(c);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(c->superview(), b);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTree, LayersKeepNamedSublayersAndTransformsMoveTheFrame) {
    auto v = make<View>(Rect(0, 0, 100, 50));
    auto grad = std::make_shared<Layer>();
    grad->name = "gradient";
    grad->isGradient = true;
    v->layer().addSublayer(grad);
    v->layer().addSublayer(grad);  // once only
    EXPECT_EQ(v->layer().sublayers().size(), 1u);
    EXPECT_EQ(v->layer().sublayerNamed("gradient"), grad);
    EXPECT_EQ(v->layer().sublayerNamed("other"), nullptr);

    v->setTransform(Transform::translation(10, 5));
    EXPECT_EQ(v->frame(), Rect(10, 5, 100, 50));
    v->setTransform(Transform::rotation(M_PI / 2));
    // The second transform replaces the first, so the middle is at 50 and not 60. The turn goes
    // about the centre, (50, 25), and the 100 by 50 view now spans 25 to 75 across and -25 to 75
    // down.
    Rect f = v->frame();
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_NEAR(f.midX(), 50, 1e-9);
}
