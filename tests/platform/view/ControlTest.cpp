#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/view/Button.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/PageControl.h"
#include "platform/view/PanGestureRecognizer.h"
#include "platform/view/PickerView.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Stepper.h"
#include "platform/view/Switch.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/Toolbar.h"

using namespace platform;

namespace {
struct Page {
    std::vector<std::string> log;
    void tapped(const std::shared_ptr<Control>& sender) { log.push_back("tapped:" + std::to_string(sender->tag())); }
    void done() { log.push_back("done"); }
};
}  // namespace

TEST(Control, ActionsRunPerEventInOrderAndSkipAGoneTarget) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto button = make<Button>(Rect(0, 0, 100, 40));
    button->setTag(7);
    root->addSubview(button);
    auto page = std::make_shared<Page>();
    std::vector<std::string> events;
    button->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { events.push_back("down"); }, TouchDown);
    button->addTarget(page, &Page::tapped, TouchUpInside);
    button->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { events.push_back("up"); }, TouchUpInside);
    button->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { events.push_back("changed"); }, ValueChanged);

    GestureRecognizer::deliverTap(root, {50, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(page->log, (std::vector<std::string>{"tapped:7"}));
    EXPECT_FALSE(button->isHighlighted());

    // disabled: nothing, and the tap does not fall through to what is below
    button->setEnabled(false);
    EXPECT_EQ(root->hitTest({50, 20}), button);
    GestureRecognizer::deliverTap(root, {50, 20});
    EXPECT_EQ(events.size(), 2u);
    button->setEnabled(true);

    button->sendActionsForControlEvents(ValueChanged | TouchUpInside);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "up", "changed"}));

    // the page went away: its action is skipped, the others still run
    std::weak_ptr<Page> gone = page;
    page.reset();
    EXPECT_TRUE(gone.expired());
    button->sendActionsForControlEvents(TouchUpInside);
    EXPECT_EQ(events.back(), "up");

    auto other = std::make_shared<Page>();
    button->addTarget(other, &Page::done, TouchUpInside, "done");
    EXPECT_EQ(button->actionsForTarget(other, TouchUpInside), (std::vector<std::string>{"done"}));
    button->removeTarget(other, TouchUpInside);
    button->sendActionsForControlEvents(TouchUpInside);
    EXPECT_TRUE(other->log.empty());
}

TEST(Control, ButtonShowsPerStateValuesFallingBackToNormal) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    b->setFrame(Rect(0, 0, 120, 40));
    b->setTitle("Log in");
    b->setTitle("Logging in", StateDisabled);
    b->setTitleColor(Color::red(), StateHighlighted);
    EXPECT_EQ(b->currentTitle(), "Log in");
    EXPECT_EQ(b->dumpText(), "Log in");
    EXPECT_EQ(b->titleLabel()->text(), "Log in");
    b->setHighlighted(true);
    EXPECT_EQ(b->currentTitle(), "Log in");
    EXPECT_EQ(b->currentTitleColor(), Color::red());
    b->setHighlighted(false);
    b->setEnabled(false);
    EXPECT_EQ(b->currentTitle(), "Logging in");
    EXPECT_EQ(b->titleLabel()->text(), "Logging in");
    b->setEnabled(true);
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "Log in");  // no selected title: the normal one
    EXPECT_FALSE(b->titleForState(StateSelected).has_value());

    // an image-only button reads as its image's name
    auto img = Image::create(33, 33);
    img->name = "back.png";
    auto back = make<Button>(Rect(0, 0, 33, 33));
    back->setImage(img);
    EXPECT_EQ(back->dumpText(), "back.png");
    EXPECT_EQ(back->currentImage(), img);
    EXPECT_FALSE(back->dumpsSubviews());
}

TEST(Control, AButtonLaysOutItsTitleOnceBeforeItIsDrawnOrAsked) {
    auto b = make<Button>(Rect(0, 0, 200, 40));
    b->setTitle("查询");
    auto label = b->titleLabel();  // asked: laid out for the asker
    const Rect first = label->frame();
    EXPECT_GT(first.width(), 0);
    EXPECT_DOUBLE_EQ(first.midX(), 100);
    // the asker changes the font: laid out again before the button is drawn
    label->setFont(Font::boldSystem(30));
    b->layoutIfNeeded();
    EXPECT_GT(label->frame().width(), first.width());
    const double bigWidth = label->frame().width();
    // a setter only marks it: the new title shows once laid out
    b->setTitle("查询线路");
    EXPECT_TRUE(b->needsLayout());
    b->layoutIfNeeded();
    EXPECT_GT(label->frame().width(), bigWidth);
    // a narrower button clips the title it measured before
    b->setFrame(Rect(0, 0, 60, 40));
    b->layoutIfNeeded();
    EXPECT_LE(label->frame().width(), 60);
    EXPECT_EQ(b->sizeThatFits({}).width, TextMetrics::measure("查询线路", Font::boldSystem(30), {}, LineBreakMode::Clip, 1).width);
}

TEST(Control, ValueControlsChangeAndReport) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    int changes = 0;
    auto count = [&](const std::shared_ptr<Control>&) { ++changes; };

    auto sw = make<Switch>(Rect(0, 0, 10, 10));
    root->addSubview(sw);
    sw->addTarget(nullptr, count, ValueChanged);
    GestureRecognizer::deliverTap(root, {5, 5});
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(sw->dumpText(), "on");
    EXPECT_EQ(changes, 1);

    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"完成"});
    seg->setMomentary(true);
    int seen = -5;
    seg->addTarget(nullptr, [&](const std::shared_ptr<Control>& c) {
        seen = std::static_pointer_cast<SegmentedControl>(c)->selectedSegmentIndex();
    }, ValueChanged);
    seg->tapSegment(0);
    EXPECT_EQ(seen, 0);  // the action reads the tapped segment...
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::NoSegment);  // ...then it lets go
    seen = -5;
    seg->tapSegment(0);
    EXPECT_EQ(seen, 0);  // and can be tapped again

    auto tabs = std::make_shared<SegmentedControl>(std::vector<std::string>{"线路", "站点", "换乘"});
    tabs->setFrame(Rect(0, 0, 300, 30));
    tabs->setSelectedSegmentIndex(0);
    int valueChanges = 0;
    tabs->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { ++valueChanges; }, ValueChanged);
    tabs->handleTap({250, 15});
    EXPECT_EQ(tabs->selectedSegmentIndex(), 2);
    tabs->handleTap({250, 15});  // the selected one again: no change
    EXPECT_EQ(valueChanges, 1);
    EXPECT_EQ(tabs->dumpText(), "线路 | 站点 | [换乘]");

    auto st = make<Stepper>();
    st->setMaximumValue(2);
    st->increment();
    st->increment();
    st->increment();
    EXPECT_EQ(st->value(), 2);
    st->setWraps(true);
    st->increment();
    EXPECT_EQ(st->value(), 0);

    auto pc = make<PageControl>(Rect(0, 0, 100, 36));
    pc->setNumberOfPages(3);
    pc->handleTap({90, 10});
    EXPECT_EQ(pc->currentPage(), 1);
    pc->setCurrentPage(7);
    EXPECT_EQ(pc->currentPage(), 2);
}

namespace {
struct SheetPage : PickerViewDataSource, PickerViewTitleForRow, PickerViewDidSelectRow {
    std::vector<std::string> rows{"A", "B", "C"};
    std::vector<int> picked;
    int numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) override { return int(rows.size()); }
    std::string pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) override { return rows[size_t(row)]; }
    void pickerViewDidSelectRow(const std::shared_ptr<PickerView>&, int row, int) override { picked.push_back(row); }
};
}  // namespace

TEST(Control, PickerAsksItsSourceAndKeepsTheSelectionInRange) {
    auto page = std::make_shared<SheetPage>();
    auto picker = make<PickerView>();
    picker->setDataSource(page);
    picker->setDelegate(page);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    picker->selectRow(2, 0);
    EXPECT_TRUE(page->picked.empty());  // code's selection tells nobody
    picker->pickRow(1, 0);
    EXPECT_EQ(page->picked, (std::vector<int>{1}));
    EXPECT_EQ(picker->dumpText(), "B");
    // the text screen shows every row a person can turn the wheel to
    EXPECT_EQ(picker->screenLine(), "wheel: A [B] C");
    page->rows = {"only"};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    page->rows.clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    EXPECT_EQ(picker->titleForRow(0, 0), "");
    picker->pickRow(0, 0);  // nothing to pick
    EXPECT_EQ(page->picked.size(), 1u);
}

TEST(Control, ToolbarSpreadsItemsAndTheirButtonsPerformTheActions) {
    auto root = make<View>(Rect(0, 0, 320, 44));
    auto bar = make<Toolbar>(Rect(0, 0, 320, 44));
    root->addSubview(bar);
    auto page = std::make_shared<Page>();
    auto prev = std::make_shared<BarButtonItem>("上一项", BarButtonItemStyle::Bordered);
    auto space = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
    auto done = std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Bordered);
    done->setTarget(page, &Page::done);
    prev->setEnabled(false);
    bar->setItems({prev, space, done});
    Rect p = bar->frameForItem(prev), d = bar->frameForItem(done);
    EXPECT_LT(p.maxX(), 100);
    EXPECT_NEAR(d.maxX(), 314, 1);  // pushed to the right edge by the space
    GestureRecognizer::deliverTap(root, {d.midX(), d.midY()});
    GestureRecognizer::deliverTap(root, {p.midX(), p.midY()});  // disabled
    EXPECT_EQ(page->log, (std::vector<std::string>{"done"}));
    EXPECT_EQ(done->view()->dumpText(), "完成");
}

namespace {
struct Swiper : GestureRecognizerShouldBegin {
    bool answer = false;
    std::vector<Point> asked;
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) override {
        asked.push_back(g->locationInView(g->view()));
        return answer;
    }
};
}  // namespace

TEST(Gestures, ShouldBeginDecidesWhetherTheTapReachesTheViewBelow) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto panel = make<View>(Rect(0, 100, 320, 200));
    root->addSubview(panel);
    auto button = make<Button>(Rect(10, 10, 100, 40));
    panel->addSubview(button);
    int buttonTaps = 0, recognised = 0;
    button->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { ++buttonTaps; }, TouchUpInside);
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto swiper = std::make_shared<Swiper>();
    tap->setDelegate(swiper);
    tap->addTarget(nullptr, [&](const std::shared_ptr<GestureRecognizer>&) { ++recognised; });
    panel->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), panel);

    // the page does its work in should-begin and says no: the button still gets the tap
    GestureRecognizer::deliverTap(root, {20, 120});
    ASSERT_EQ(swiper->asked.size(), 1u);
    EXPECT_EQ(swiper->asked[0], (Point{20, 20}));
    EXPECT_EQ(tap->state(), GestureRecognizerState::Failed);
    EXPECT_EQ(recognised, 0);
    EXPECT_EQ(buttonTaps, 1);

    // recognised and cancelling touches: the button does not see it
    swiper->answer = true;
    GestureRecognizer::deliverTap(root, {20, 120});
    EXPECT_EQ(recognised, 1);
    EXPECT_EQ(buttonTaps, 1);
    tap->setCancelsTouchesInView(false);
    GestureRecognizer::deliverTap(root, {20, 120});
    EXPECT_EQ(recognised, 2);
    EXPECT_EQ(buttonTaps, 2);

    // a hidden panel takes nothing, recognisers included
    panel->setHidden(true);
    GestureRecognizer::deliverTap(root, {20, 120});
    EXPECT_EQ(swiper->asked.size(), 3u);
}

TEST(Gestures, PanReportsTranslationAndCanBeReset) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto strip = make<View>(Rect(0, 0, 320, 100));
    root->addSubview(strip);
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<std::pair<GestureRecognizerState, Point>> seen;
    std::weak_ptr<PanGestureRecognizer> wp = pan;
    pan->addTarget(nullptr, [&](const std::shared_ptr<GestureRecognizer>& g) {
        auto p = std::static_pointer_cast<PanGestureRecognizer>(g);
        seen.push_back({g->state(), p->translationInView(strip)});
    });
    strip->addGestureRecognizer(pan);
    auto got = GestureRecognizer::deliverPan(root, {200, 50}, {100, 60}, 4);
    EXPECT_EQ(got, pan);
    // it begins at the first move, with the translation so far
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, GestureRecognizerState::Began);
    EXPECT_EQ(seen[0].second, (Point{-25, 2.5}));
    EXPECT_EQ(seen[1].first, GestureRecognizerState::Changed);
    EXPECT_EQ(seen[1].second, (Point{-50, 5}));
    EXPECT_EQ(seen[2].first, GestureRecognizerState::Changed);
    EXPECT_EQ(seen[3].first, GestureRecognizerState::Ended);
    EXPECT_EQ(seen[3].second, (Point{-100, 10}));
    EXPECT_EQ(pan->velocityInView(strip.get()), (Point{-25 * 60, 2.5 * 60}));
    pan->setTranslation({0, 0}, strip);
    EXPECT_EQ(pan->translationInView(strip), (Point{0, 0}));
    EXPECT_EQ(pan->locationInView(strip), (Point{100, 60}));
}

namespace {
// A swipe rule as the tab pages write it: only a mostly sideways drag is a page swipe.
struct SidewaysOnly : GestureRecognizerShouldBegin {
    std::vector<Point> asked;
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) override {
        auto pan = std::static_pointer_cast<PanGestureRecognizer>(g);
        Point t = pan->translationInView(g->view());
        asked.push_back(t);
        return std::abs(t.x) > std::abs(t.y);
    }
};

// A scroll view of the given content, added to a parent.
std::shared_ptr<ScrollView> scrollViewIn(const std::shared_ptr<View>& parent, const Rect& frame, Size content) {
    auto scroll = make<ScrollView>(frame);
    scroll->setContentSize(content);
    parent->addSubview(scroll);
    return scroll;
}
}  // namespace

TEST(Gestures, ADragGoesToTheNearestScrollViewThatCanMoveAlongIt) {
    // a page that scrolls up and down, holding a list whose own scrolling is off, a list
    // that scrolls, and a list too short to scroll; all inside a sideways pager
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto pager = scrollViewIn(root, Rect(0, 0, 320, 400), {640, 400});
    auto page = scrollViewIn(pager, Rect(0, 0, 320, 400), {320, 900});
    auto fixedList = scrollViewIn(page, Rect(0, 0, 320, 440), {320, 440});
    fixedList->setScrollEnabled(false);
    auto longList = scrollViewIn(page, Rect(0, 450, 320, 200), {320, 1000});
    scrollViewIn(page, Rect(0, 660, 320, 200), {320, 100});  // too short to scroll

    struct Case {
        const char* what;
        Point offset;  // of the page before the drag
        Point from, to;
        Point page, longList, pager;  // offsets after it
    };
    const Case cases[] = {
        // up on the list that does not scroll: the page scrolls
        {"fixed list, up", {0, 0}, {160, 300}, {160, 100}, {0, 200}, {0, 0}, {0, 0}},
        // up on the list that scrolls: the list scrolls, the page stays
        {"long list, up", {0, 400}, {160, 200}, {160, 100}, {0, 400}, {0, 100}, {0, 0}},
        // up on the list too short to move: the page scrolls
        {"short list, up", {0, 400}, {160, 300}, {160, 250}, {0, 450}, {0, 0}, {0, 0}},
        // sideways on the page (which moves only up and down): the pager turns
        {"fixed list, sideways", {0, 0}, {300, 100}, {100, 110}, {0, 0}, {0, 0}, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pager->setContentOffset({0, 0});
        page->setContentOffset(c.offset);
        longList->setContentOffset({0, 0});
        EXPECT_EQ(GestureRecognizer::deliverPan(root, c.from, c.to, 4), nullptr);
        EXPECT_EQ(page->contentOffset(), c.page);
        EXPECT_EQ(longList->contentOffset(), c.longList);
        EXPECT_EQ(pager->contentOffset(), c.pager);
    }
    // a page with its scrolling off takes no drag either: nothing moves
    page->setScrollEnabled(false);
    pager->setScrollEnabled(false);
    page->setContentOffset({0, 0});
    GestureRecognizer::deliverPan(root, {160, 300}, {160, 100}, 4);
    EXPECT_EQ(page->contentOffset(), (Point{0, 0}));
}

TEST(Gestures, PanShouldBeginSeesTheFirstMoveAndARefusedDragScrollsTheViewBelow) {
    auto root = make<View>(Rect(0, 0, 320, 480));
    auto scroll = scrollViewIn(root, Rect(0, 0, 320, 480), {320, 2000});
    auto page = make<View>(Rect(0, 0, 320, 2000));
    scroll->addSubview(page);
    auto pan = std::make_shared<PanGestureRecognizer>();
    auto rule = std::make_shared<SidewaysOnly>();
    pan->setDelegate(rule);
    int actions = 0;
    pan->addTarget(nullptr, [&](const std::shared_ptr<GestureRecognizer>&) { ++actions; });
    page->addGestureRecognizer(pan);

    // sideways: the swipe begins, and the list stays where it was
    EXPECT_EQ(GestureRecognizer::deliverPan(root, {250, 200}, {50, 210}, 4), pan);
    ASSERT_EQ(rule->asked.size(), 1u);
    EXPECT_EQ(rule->asked[0], (Point{-50, 2.5}));
    EXPECT_EQ(actions, 4);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    // up and down: refused at the first move, so the drag scrolls the list as before
    EXPECT_EQ(GestureRecognizer::deliverPan(root, {160, 400}, {160, 100}, 4), nullptr);
    ASSERT_EQ(rule->asked.size(), 2u);
    EXPECT_EQ(rule->asked[1], (Point{0, -75}));
    EXPECT_EQ(pan->state(), GestureRecognizerState::Failed);
    EXPECT_EQ(actions, 4);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
}
