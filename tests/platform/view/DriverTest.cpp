// The driver acting on a small test page, and the screen as text.

#include <gmock/gmock.h>

#include "platform/draw/Image.h"
#include "platform/view/AlertView.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/PageControl.h"
#include "platform/view/PanGestureRecognizer.h"
#include "platform/view/ScrollView.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/Stepper.h"
#include "platform/view/Switch.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/TableView.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/TextField.h"
#include "platform/view/Toolbar.h"
#include "platform/view/WebView.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A login-like page: fields, buttons in various states, a list, and a switch area worked by
// a gesture whose should-begin does the work and answers no.
class TestPage : public ViewController, public TextFieldShouldChangeCharacters, public GestureRecognizerShouldBegin,
                 public TableViewDataSource, public TableViewDidSelectRow, public TableViewTitleForHeader {
public:
    std::vector<std::string> events;
    std::shared_ptr<TextField> phone, password;
    std::shared_ptr<Button> login, hiddenButton, insideOff, covered;
    std::shared_ptr<View> switchArea;
    std::shared_ptr<Label> coveredLabel;
    std::shared_ptr<TableView> table;
    std::vector<std::string> rows{"1路", "2路", "3路"};

    TestPage() { setTitle("登录"); }

    void viewDidLoad() override {
        auto v = view();
        v->setBackgroundColor(Color::white());
        auto self = std::static_pointer_cast<TestPage>(shared_from_this());

        auto title = std::make_shared<Label>(Rect(20, 70, 200, 24));
        title->setText("请登录");
        v->addSubview(title);
        auto logo = std::make_shared<ImageView>(Rect(250, 70, 40, 24));
        auto img = Image::create(40, 24);
        img->name = "logo.png";
        logo->setImage(img);
        v->addSubview(logo);

        phone = std::make_shared<TextField>(Rect(20, 100, 280, 30));
        phone->setPlaceholder("手机号");
        phone->setDelegate(self);
        v->addSubview(phone);
        password = std::make_shared<TextField>(Rect(20, 140, 280, 30));
        password->setPlaceholder("密码");
        password->setSecureTextEntry(true);
        v->addSubview(password);

        login = button("登录", Rect(20, 180, 130, 40));
        v->addSubview(login);
        hiddenButton = button("隐藏", Rect(170, 180, 130, 40));
        hiddenButton->setHidden(true);
        v->addSubview(hiddenButton);

        // a button inside a view that takes no touches cannot be reached
        auto off = std::make_shared<View>(Rect(0, 230, 320, 40));
        off->setUserInteractionEnabled(false);
        insideOff = button("不可点", Rect(20, 0, 130, 40));
        off->addSubview(insideOff);
        v->addSubview(off);

        // a button under a later view
        covered = button("被遮住", Rect(170, 230, 130, 40));
        v->addSubview(covered);
        auto cover = std::make_shared<View>(Rect(160, 225, 160, 50));
        v->addSubview(cover);
        coveredLabel = std::make_shared<Label>(Rect(170, 240, 60, 20));
        coveredLabel->setText("盖住的字");
        v->insertSubviewBelow(coveredLabel, cover);

        switchArea = std::make_shared<Label>(Rect(20, 280, 280, 30));
        std::static_pointer_cast<Label>(switchArea)->setText("切换方向");
        switchArea->setUserInteractionEnabled(true);
        auto tapG = std::make_shared<TapGestureRecognizer>();
        tapG->setDelegate(self);
        tapG->addTarget(nullptr, [this](const std::shared_ptr<GestureRecognizer>&) { events.push_back("gesture action"); });
        switchArea->addGestureRecognizer(tapG);
        v->addSubview(switchArea);

        table = std::make_shared<TableView>(Rect(0, 320, 320, 150), TableViewStyle::Plain);
        table->setDataSource(self);
        table->setDelegate(self);
        v->addSubview(table);
    }

    std::shared_ptr<Button> button(const std::string& title, Rect frame) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(title);
        b->addTarget(nullptr, [this, title](const std::shared_ptr<Control>&) { events.push_back("tap " + title); }, TouchUpInside);
        return b;
    }

    // only digits go into the phone field
    bool textFieldShouldChangeCharacters(const std::shared_ptr<TextField>&, TextRange, const std::string& s) override {
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>&) override {
        events.push_back("should-begin");
        return false;
    }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>& t, const IndexPath& ip) override {
        if (ip.row == 0) {
            // as a cell from an interface file: its label sits on the cell beside the content view
            auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "file");
            auto label = std::make_shared<Label>(Rect(46, 12, 200, 20));
            label->setText(rows[0]);
            cell->addSubview(label);
            return cell;
        }
        auto cell = t->dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(rows[size_t(ip.row)]);
        return cell;
    }
    std::string tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int) override { return "线路"; }
    void tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        events.push_back("row " + rows[size_t(ip.row)]);
    }
};

class DriverTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        ViewCtlTest::SetUp();
        page = std::make_shared<TestPage>();
        auto home = std::make_shared<ViewController>();
        home->setTitle("首页");
        nav = std::make_shared<NavigationController>(home);
        window->setRootViewController(nav);
        nav->pushViewController(page, false);
        auto help = std::make_shared<BarButtonItem>("帮助", BarButtonItemStyle::Plain);
        help->setTarget(nullptr, [this](const std::shared_ptr<BarButtonItem>&) { page->events.push_back("help"); });
        page->navigationItem()->setRightBarButtonItem(help);
    }
    std::shared_ptr<TestPage> page;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(DriverTest, TapsReachOnlyWhatAPersonCouldTouch) {
    EXPECT_TRUE(driver.tap("登录"));
    EXPECT_FALSE(driver.tap(page->hiddenButton)) << "hidden";
    EXPECT_FALSE(driver.tap(page->insideOff)) << "inside a view that takes no touches";
    EXPECT_FALSE(driver.tap(page->covered)) << "under another view";
    EXPECT_FALSE(driver.tap(page->coveredLabel)) << "a label under another view";
    EXPECT_FALSE(driver.tap("隐藏"));
    page->login->setEnabled(false);
    EXPECT_TRUE(driver.tap(page->login)) << "the finger lands, but a disabled button does nothing";
    EXPECT_TRUE(driver.tap("帮助"));
    EXPECT_THAT(page->events, ElementsAre("tap 登录", "help"));
}

TEST_F(DriverTest, TheKeyboardAndItsBarStandInFrontOfThePageBeingEdited) {
    // the bar a page gives its fields: 上一项 / 下一项 / 完成
    auto bar = std::make_shared<Toolbar>(Rect(0, 0, 320, 44));
    auto previous = std::make_shared<BarButtonItem>("上一项", BarButtonItemStyle::Bordered);
    previous->setEnabled(false);
    auto next = std::make_shared<BarButtonItem>("下一项", BarButtonItemStyle::Bordered);
    next->setTarget(nullptr, [this](const std::shared_ptr<BarButtonItem>&) { page->password->becomeFirstResponder(); });
    auto done = std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Bordered);
    done->setTarget(nullptr, [this](const std::shared_ptr<BarButtonItem>&) { window->endEditing(true); });
    bar->setItems({previous, next, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), done});
    page->phone->setInputAccessoryView(bar);
    page->password->setInputAccessoryView(bar);
    ASSERT_TRUE(driver.typeText("手机号", "139"));

    // the bar and the keys are the screen's last lines; the rows under them are not listed
    const std::string screen = driver.screenText();
    EXPECT_THAT(screen, EndsWith("[上一项] (disabled)  [下一项]  [完成]\n(keyboard)\n"));
    EXPECT_THAT(screen, Not(HasSubstr("2路")));
    // what lies under them is out of a finger's reach, and the driver says why
    EXPECT_FALSE(driver.tapRow(0, 1));
    EXPECT_EQ(driver.takeWhyNot(), "lies under the keyboard");
    EXPECT_FALSE(driver.tap(page->table->cellForRow(IndexPath{0, 2})));
    EXPECT_EQ(driver.takeWhyNot(), "lies under the keyboard");
    EXPECT_TRUE(page->events.empty());

    // the bar's buttons are tapped: the next field, then the keyboard goes down
    ASSERT_TRUE(driver.tap("下一项"));
    EXPECT_TRUE(page->password->isFirstResponder());
    ASSERT_TRUE(driver.tap("完成"));
    EXPECT_FALSE(Keyboard::frame());
    EXPECT_THAT(driver.screenText(), Not(HasSubstr("(keyboard)")));
    EXPECT_FALSE(driver.tap("完成")) << "the bar left with the keyboard";
    ASSERT_TRUE(driver.tapRow(0, 1));
    EXPECT_THAT(page->events, ElementsAre("row 2路"));
}

TEST_F(DriverTest, AnAlertInFrontKeepsEveryTouchFromThePageBehindIt) {
    std::make_shared<AlertView>("发现新版本", "2.0", std::weak_ptr<AlertViewDelegate>{}, "取消")->show();
    driver.advance(0.5);
    EXPECT_FALSE(driver.tapRow(0, 1));
    EXPECT_EQ(driver.takeWhyNot(), "cannot be reached: an alert is in front");
    EXPECT_FALSE(driver.tap("登录"));
    EXPECT_EQ(driver.takeWhyNot(), "cannot be reached: an alert is in front");
    EXPECT_FALSE(driver.goBack());
    EXPECT_FALSE(driver.pan(page->table, Point{0, -100}));
    EXPECT_TRUE(page->events.empty());
    EXPECT_EQ(nav->topViewController(), page);
    // once it is answered, the page takes touches again
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapRow(0, 1));
    EXPECT_THAT(page->events, ElementsAre("row 2路"));
}

TEST_F(DriverTest, AnAlertWhollyHiddenByAnotherInFrontIsNotListed) {
    std::make_shared<AlertView>("晴屿畅途", "9000", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    std::make_shared<AlertView>("在线支付", "支付成功，订票完成。\n系统稍后将会把订票信息以短信形式发送到您输入的手机中，请注意查收！",
                                std::weak_ptr<AlertViewDelegate>{}, "确定")
        ->show();
    driver.advance(0.5);
    const std::string screen = driver.screenText();
    EXPECT_THAT(screen, HasSubstr("在线支付"));
    EXPECT_THAT(screen, Not(HasSubstr("9000")));
    EXPECT_EQ(screen.find("--- alert ---"), screen.rfind("--- alert ---")) << screen;
}

TEST_F(DriverTest, AGestureWhoseShouldBeginSaysNoStillDoesItsWork) {
    ASSERT_TRUE(driver.tap("切换方向"));
    EXPECT_THAT(page->events, ElementsAre("should-begin")) << "the recogniser's action does not run";
}

TEST_F(DriverTest, TypingGoesThroughTheFieldsDelegate) {
    ASSERT_TRUE(driver.typeText("手机号", "13a9"));
    EXPECT_EQ(page->phone->text(), "139") << "each key asked on its own: the letter is refused";
    EXPECT_TRUE(page->phone->isFirstResponder());
    ASSERT_TRUE(driver.typeText(page->phone, "12x", true));
    EXPECT_EQ(page->phone->text(), "139") << "one paste, refused whole";
    ASSERT_TRUE(driver.typeText("密码", "pw"));
    EXPECT_TRUE(page->password->isFirstResponder());
    EXPECT_FALSE(page->phone->isFirstResponder());
    EXPECT_TRUE(driver.clearText(page->phone));
    EXPECT_EQ(page->phone->text(), "");
}

TEST_F(DriverTest, RowsAreTappedThroughTheTablesSelection) {
    ASSERT_TRUE(driver.tapRow(0, 1));
    ASSERT_TRUE(driver.tap("3路"));
    ASSERT_TRUE(driver.tap("1路")) << "a finger on the label reaches the row behind it";
    EXPECT_FALSE(driver.tapRow(0, 9));
    EXPECT_FALSE(driver.tapRow(3, 0));
    EXPECT_THAT(page->events, ElementsAre("row 2路", "row 3路", "row 1路"));
    EXPECT_EQ(page->table->indexPathForSelectedRow(), (IndexPath{0, 0}));
}

TEST_F(DriverTest, FindingLooksAtVisibleViewsByTextTagClassAndOutlet) {
    page->password->identifier = "passwordField";
    page->login->setTag(42);
    EXPECT_EQ(driver.findText("手机号"), page->phone) << "a placeholder counts";
    EXPECT_EQ(driver.findText("方向", true), page->switchArea);
    EXPECT_EQ(driver.findText("隐藏"), nullptr);
    EXPECT_EQ(driver.findTag(42), page->login);
    EXPECT_EQ(driver.findOutlet("passwordField"), page->password);
    EXPECT_EQ(driver.findClass("UITableView"), page->table);
    EXPECT_EQ(driver.findAllText("登录").size(), 2u) << "the bar's title and the button";

    // the page under the top of the stack is out of sight; only the back button names it
    EXPECT_EQ(driver.findText("首页"), nullptr);
    EXPECT_TRUE(driver.findText("‹ 首页"));
}

TEST_F(DriverTest, TheScreenReadsTopToBottom) {
    page->phone->setText("139");
    page->password->setText("pw1");
    EXPECT_EQ(driver.screenText(),
              "nav: [‹ 首页] | 登录 | [帮助]\n"
              "请登录  <logo.png>\n"
              "{139}\n"
              "{●●●}\n"
              "[登录]\n"
              "[不可点]  [被遮住]  盖住…\n"  // drawn cut: too long for its label
              "切换方向\n"
              "线路\n"
              "1路\n"
              "2路\n"
              "3路\n");
}

TEST_F(DriverTest, AFullScreenBackgroundIsARowOfItsOwn) {
    auto bg = std::make_shared<ImageView>(Rect(0, 0, 320, 568));
    bg->setImage(Image::missingNamed("bg.png"));
    auto top = std::make_shared<Label>(Rect(10, 100, 100, 20));
    top->setText("上");
    auto bottom = std::make_shared<Label>(Rect(10, 300, 100, 20));
    bottom->setText("下");
    auto root = std::make_shared<ViewController>();
    root->view()->addSubview(bg);
    root->view()->addSubview(top);
    root->view()->addSubview(bottom);
    window->setRootViewController(root);
    EXPECT_EQ(driver.screenText(), "<bg.png>\n上\n下\n");
}

// What an opaque view in front hides whole is not on the screen; what shows through a
// translucent one, sticks out from under one, or lies on the opaque view itself is.
TEST_F(DriverTest, WhatAnOpaqueViewInFrontHidesWholeIsNotOnTheScreen) {
    auto root = std::make_shared<ViewController>();
    auto add = [&](const std::shared_ptr<View>& parent, const std::string& text, Rect frame) {
        auto l = std::make_shared<Label>(frame);
        l->setText(text);
        parent->addSubview(l);
    };
    auto panel = [&](Rect frame, Color fill, double alpha = 1) {
        auto p = std::make_shared<View>(frame);
        p->setBackgroundColor(fill);
        p->setAlpha(alpha);
        root->view()->addSubview(p);
        return p;
    };
    add(root->view(), "盖住", Rect(10, 100, 100, 20));
    add(panel(Rect(0, 90, 320, 40), Color::white()), "面板上", Rect(200, 10, 100, 20));
    add(root->view(), "露出一半", Rect(10, 200, 100, 20));
    panel(Rect(0, 210, 320, 40), Color::white());
    add(root->view(), "透过底色", Rect(10, 300, 100, 20));
    panel(Rect(0, 290, 320, 40), Color::white(1, 0.5));
    add(root->view(), "透过面板", Rect(10, 400, 100, 20));
    panel(Rect(0, 390, 320, 40), Color::white(), 0.5);
    panel(Rect(0, 490, 320, 40), Color::white());
    add(root->view(), "在前面", Rect(10, 500, 100, 20));
    window->setRootViewController(root);
    EXPECT_EQ(driver.screenText(), "面板上\n露出一半\n透过底色\n透过面板\n在前面\n");
}

// A view whose layer masks to its bounds cuts what it holds, as a view that clips does: a
// folded row's lower labels are not on the screen.
TEST_F(DriverTest, WhatAClippingLayerCutsAwayIsNotOnTheScreen) {
    auto root = std::make_shared<ViewController>();
    for (bool byLayer : {true, false}) {
        auto row = std::make_shared<View>(Rect(0, byLayer ? 100 : 300, 320, 40));
        if (byLayer) row->layer().masksToBounds = true;
        else row->setClipsToBounds(true);
        for (auto [text, y] : {std::pair{"上面", 10.0}, std::pair{"折起", 60.0}}) {
            auto l = std::make_shared<Label>(Rect(10, y, 100, 20));
            l->setText(std::string(text) + (byLayer ? "1" : "2"));
            row->addSubview(l);
        }
        root->view()->addSubview(row);
    }
    window->setRootViewController(root);
    EXPECT_EQ(driver.screenText(), "上面1\n上面2\n");
    EXPECT_EQ(driver.findText("折起1"), nullptr);
}

// A text is listed as the renderer draws it and as much of it as is seen: an elided tail, a
// start cut away by what clips it and lines past its box end or begin with …; a text whose
// characters are mostly hidden is not listed at all.
TEST_F(DriverTest, ATextIsListedAsItsDrawnLinesWhereTheyAreSeen) {
    const std::string name = "海沧湾公园南入口公交首末站";
    struct Case {
        const char* what;
        std::function<std::shared_ptr<View>(const std::shared_ptr<Label>&)> place;  // returns what to add
        bool startsCut, endsCut;
    };
    const std::vector<Case> cases = {
        {"fits", [](const std::shared_ptr<Label>& l) { l->setFrame(Rect(10, 100, 300, 24)); return l; }, false, false},
        {"elided tail",
         [](const std::shared_ptr<Label>& l) {
             l->setFrame(Rect(10, 100, 120, 24));
             return l;
         },
         false, true},
        {"lines past its box",
         [](const std::shared_ptr<Label>& l) {
             l->setNumberOfLines(0);
             l->setLineBreakMode(LineBreakMode::WordWrap);
             l->setFrame(Rect(10, 100, 100, 24));
             return l;
         },
         false, true},
        {"start cut away by a holder that clips",
         [](const std::shared_ptr<Label>& l) {
             auto holder = std::make_shared<View>(Rect(0, 100, 320, 30));
             holder->setClipsToBounds(true);
             l->setFrame(Rect(-200, 3, 260, 24));
             holder->addSubview(l);
             return holder;
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<ViewController>();
        auto label = std::make_shared<Label>();
        label->setText(name);
        root->view()->addSubview(c.place(label));
        window->setRootViewController(root);
        std::string listed = driver.screenText();
        ASSERT_FALSE(listed.empty());
        listed.pop_back();  // the line's end
        const std::string ell = "…";
        EXPECT_EQ(listed.starts_with(ell), c.startsCut) << listed;
        EXPECT_EQ(listed.ends_with(ell), c.endsCut) << listed;
        std::string read = listed;
        if (c.startsCut) read = read.substr(ell.size());
        if (c.endsCut) read.resize(read.size() - ell.size());
        ASSERT_FALSE(read.empty());
        if (!c.startsCut && !c.endsCut) {
            EXPECT_EQ(read, name);
        } else {
            EXPECT_TRUE(c.startsCut ? name.ends_with(read) : name.starts_with(read)) << read;
        }
        EXPECT_LT(read.size(), c.startsCut || c.endsCut ? name.size() : name.size() + 1);
    }
}

// Something partly under a bar is listed on a line of its own where it shows, and not at all
// when only a sliver of its characters shows below the bar.
TEST_F(DriverTest, TextUnderTheNavigationBarIsListedOnlyWhereItShowsBelowIt) {
    auto add = [&](const std::string& text, double y) {
        auto l = std::make_shared<Label>(Rect(20, y, 200, 20));
        l->setText(text);
        page->view()->addSubview(l);
    };
    add("三队21", -16);  // a sliver below the bar
    add("三队22", -4);   // mostly below it
    const std::string screen = driver.screenText();
    EXPECT_THAT(screen, HasSubstr("nav: [‹ 首页] | 登录 | [帮助]\n三队22\n")) << screen;
    EXPECT_THAT(screen, Not(HasSubstr("三队21")));
}

// A control whose title is not wholly seen is marked; a tap on it goes through only when enough
// of it shows to be aimed at, and says why otherwise; one hidden whole is not listed.
TEST_F(DriverTest, AControlNotWhollySeenIsMarkedAndASliverOfItIsNotTapped) {
    struct Case {
        const char* what;
        double shown;  // points of the 40-point button above the panel drawn in front of it
        const char* listed;  // "" for not listed
        bool tapped;
    };
    const std::vector<Case> cases = {
        {"whole", 40, "[确定]", true},
        {"half", 20, "[确定] (partly hidden)", true},
        {"a sliver", 7, "[确定] (partly hidden)", false},
        {"none", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<ViewController>();
        bool tapped = false;
        auto ok = std::make_shared<Button>(Rect(20, 200, 280, 40));
        ok->setTitle("确定");
        ok->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { tapped = true; }, TouchUpInside);
        root->view()->addSubview(ok);
        auto panel = std::make_shared<View>(Rect(0, 200 + c.shown, 320, 100));
        panel->setBackgroundColor(Color::white());
        root->view()->addSubview(panel);
        window->setRootViewController(root);
        const std::string screen = driver.screenText();
        if (*c.listed) {
            EXPECT_EQ(screen, std::string(c.listed) + "\n");
        } else {
            EXPECT_THAT(screen, Not(HasSubstr("确定")));
        }
        EXPECT_EQ(driver.tap(ok), c.tapped);
        EXPECT_EQ(tapped, c.tapped);
        const std::string why = driver.takeWhyNot();
        if (c.shown > 0 && !c.tapped) {
            EXPECT_EQ(why, "is partly hidden under what is drawn in front of it: too little of it shows to aim at");
        }
    }
}

// A page control draws its dots side by side around its middle, past its ends when there are
// many: the screen lists the dots that are seen, the current one filled, … where dots go on
// out of view.
TEST_F(DriverTest, APageControlListsTheDotsItDrawsWhereTheyAreSeen) {
    const std::string on = "\u25CF", off = "\u25CB", cut = "\u2026";
    auto dots = [&](int before, int after, bool current) {
        std::string s;
        for (int i = 0; i < before; ++i) s += off;
        if (current) s += on;
        for (int i = 0; i < after; ++i) s += off;
        return s;
    };
    struct Case {
        const char* what;
        int pages, current;
        std::string listed;  // "" for not listed
        bool enabled = true;
    };
    // 60 dots 16 points apart around the middle of a 320-point screen: the 21st to the 40th show
    const std::vector<Case> cases = {
        {"three", 3, 1, dots(1, 1, true)},
        {"one, hidden for a single page", 1, 0, ""},
        {"sixty, the current one out of view", 60, 0, cut + dots(20, 0, false) + cut},
        {"sixty, the current one in view", 60, 29, cut + dots(9, 10, true) + cut},
        {"sixty, the last one current", 60, 59, cut + dots(20, 0, false) + cut},
        {"sixty, disabled", 60, 29, cut + dots(9, 10, true) + cut + " (disabled)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<ViewController>();
        auto album = std::make_shared<PageControl>(Rect(0, 210, 320, 36));
        album->setHidesForSinglePage(true);
        album->setNumberOfPages(c.pages);
        album->setCurrentPage(c.current);
        album->setEnabled(c.enabled);
        root->view()->addSubview(album);
        window->setRootViewController(root);
        EXPECT_EQ(driver.screenText(), c.listed.empty() ? "" : c.listed + "\n");
    }
}

TEST_F(DriverTest, AButtonOfWhichASliverShowsAboveTheKeyboardIsNotTapped) {
    ASSERT_TRUE(driver.tap(page->phone));
    const auto keyboard = Keyboard::frame();
    ASSERT_TRUE(keyboard);
    const Point at = page->view()->convertPointFromView(Point{20, keyboard->minY() - 7}, nullptr);
    page->login->setFrame(Rect(at.x, at.y, 280, 40));
    page->switchArea->setHidden(true);  // nothing else where it stands
    EXPECT_THAT(driver.screenText(), HasSubstr("[登录] (partly hidden)"));
    EXPECT_FALSE(driver.tap("登录"));
    EXPECT_EQ(driver.takeWhyNot(), "is partly hidden under the keyboard: too little of it shows to aim at");
    EXPECT_TRUE(page->events.empty());
}

// A drag starts wherever a finger is put down, whatever lies there.
TEST_F(DriverTest, ADragStartsAtAPointOfTheScreen) {
    auto root = std::make_shared<ViewController>();
    auto list = std::make_shared<ScrollView>(Rect(0, 100, 320, 300));
    list->setContentSize({320, 2000});
    auto row = std::make_shared<Label>(Rect(0, 150, 320, 44));  // a row's label, which takes no touches
    row->setText("班车");
    list->addSubview(row);
    root->view()->addSubview(list);
    window->setRootViewController(root);
    ASSERT_TRUE(driver.panAt(Point{160, 284}, Point{0, -100}));
    EXPECT_EQ(list->contentOffset(), (Point{0, 100}));
}

TEST_F(DriverTest, ADragStartsOnThePartOfTheViewInSight) {
    // a list much longer than the page it scrolls in, its own scrolling off: what is in sight
    // of it is the page's frame, whose middle a finger goes down on
    auto root = std::make_shared<ViewController>();
    auto page = std::make_shared<ScrollView>(Rect(0, 100, 320, 200));
    page->setContentSize({320, 2000});
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 320, 2000));
    list->setContentSize({320, 2000});
    list->setScrollEnabled(false);
    page->addSubview(list);
    root->view()->addSubview(page);
    // a bar drawn over the screen below the page, where the middle of the whole list lies
    auto bar = std::make_shared<View>(Rect(0, 300, 320, 268));
    bar->setBackgroundColor(Color::white());
    root->view()->addSubview(bar);
    window->setRootViewController(root);
    ASSERT_TRUE(driver.pan(list, Point{0, -100}));
    EXPECT_EQ(page->contentOffset(), (Point{0, 100}));
}

TEST_F(DriverTest, GoingBackAndTabsThroughTheDriver) {
    ASSERT_TRUE(driver.goBack());
    EXPECT_EQ(nav->topViewController()->title(), "首页");

    auto tabs = std::make_shared<TabBarController>();
    auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>();
    a->setTabBarItem(std::make_shared<TabBarItem>("查询", nullptr, 0));
    b->setTabBarItem(std::make_shared<TabBarItem>("更多", nullptr, 2));
    b->tabBarItem()->setBadgeValue("3");
    tabs->setViewControllers({a, b});
    nav->pushViewController(tabs, true);
    EXPECT_THAT(driver.screenText(), HasSubstr("tabs: [*查询*] [更多(3)]"));
    ASSERT_TRUE(driver.tapTab("更多"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_FALSE(driver.tapTab("没有"));
}

TEST_F(DriverTest, ToastsAndTimePassOnTheVirtualClock) {
    auto toast = std::make_shared<Label>(Rect(50, 298, 220, 65));
    toast->setText("注销成功");
    window->addSubview(toast);
    View::animate(3.0, [&] { toast->setAlpha(0); }, [toast](bool) { toast->removeFromSuperview(); });
    EXPECT_THAT(driver.screenText(), HasSubstr("注销成功")) << "still on screen while it fades";
    driver.advance(3.1);
    EXPECT_THAT(driver.screenText(), ::testing::Not(HasSubstr("注销成功")));
}

}  // namespace

namespace {

// Every kind of control a person touches, and a web page with links the page's rules judge.
class ControlsPage : public ViewController, public TableViewDataSource, public TableViewViewForHeader,
                     public TableViewHeightForHeader, public WebViewShouldStartLoad {
public:
    std::vector<std::string> events;
    std::shared_ptr<Switch> remember, other;
    std::shared_ptr<SegmentedControl> way;
    std::shared_ptr<Stepper> adults, children;
    std::shared_ptr<TextField> name;
    std::shared_ptr<TableView> table;
    std::shared_ptr<WebView> web;

    void viewDidLoad() override {
        auto v = view();
        auto self = std::static_pointer_cast<ControlsPage>(shared_from_this());
        auto label = [&](const std::string& text, Rect frame) {
            auto l = std::make_shared<Label>(frame);
            l->setText(text);
            v->addSubview(l);
        };
        // two switches, each named by the label on its row
        label("记住密码", Rect(20, 70, 100, 20));
        remember = std::make_shared<Switch>(Rect(250, 65, 51, 31));
        v->addSubview(remember);
        label("自动登录", Rect(20, 105, 100, 20));
        other = std::make_shared<Switch>(Rect(250, 100, 51, 31));
        v->addSubview(other);
        way = std::make_shared<SegmentedControl>(std::vector<std::string>{"去程", "返程"});
        way->setFrame(Rect(20, 140, 280, 30));
        way->setSelectedSegmentIndex(0);
        way->addTarget(nullptr, [this](const std::shared_ptr<Control>&) { events.push_back("segment " + std::to_string(way->selectedSegmentIndex())); }, ValueChanged);
        v->addSubview(way);
        label("成人", Rect(20, 185, 60, 20));
        adults = std::make_shared<Stepper>(Rect(200, 180, 94, 29));
        adults->setValue(1);
        v->addSubview(adults);
        label("儿童", Rect(20, 220, 60, 20));
        children = std::make_shared<Stepper>(Rect(200, 215, 94, 29));
        v->addSubview(children);
        name = std::make_shared<TextField>(Rect(20, 250, 280, 30));
        name->setPlaceholder("姓名");
        name->setText("旧的名字");
        v->addSubview(name);
        table = std::make_shared<TableView>(Rect(0, 285, 320, 60), TableViewStyle::Plain);
        table->setDataSource(self);
        table->setDelegate(self);
        v->addSubview(table);
        web = std::make_shared<WebView>(Rect(0, 350, 320, 150));
        web->setDelegate(self);
        v->addSubview(web);
        web->loadHTMLString("<head><title>公告</title></head><p>第一段</p><p>第二段</p>"
                            "<a href=\"appinterface://notice#7\">改道通知</a>"
                            "<a href=\"/login?user=a&password=secret1\">登录</a>",
                            "http://site.example/list?password=secret2");
    }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 0; }
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>&, const IndexPath&) override { return nullptr; }
    double tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>&, int) override { return 30; }
    // a header that opens its section when tapped
    std::shared_ptr<View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>&, int) override {
        auto header = std::make_shared<View>(Rect(0, 0, 320, 30));
        auto title = std::make_shared<Label>(Rect(10, 5, 200, 20));
        title->setText("展开站点");
        header->addSubview(title);
        auto g = std::make_shared<TapGestureRecognizer>();
        g->addTarget(nullptr, [this](const std::shared_ptr<GestureRecognizer>&) { events.push_back("header"); });
        header->addGestureRecognizer(g);
        return header;
    }
    bool webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) override {
        events.push_back("should-start " + url + (type == WebViewNavigationType::LinkClicked ? " (link)" : ""));
        return url.rfind("appinterface:", 0) != 0;  // the app's own links open pages, not loads
    }
};

class DriverControlsTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        ViewCtlTest::SetUp();
        page = std::make_shared<ControlsPage>();
        window->setRootViewController(std::make_shared<NavigationController>(page));
        driver.runUntilIdle();
        page->events.clear();
    }
    std::shared_ptr<ControlsPage> page;
};

}  // namespace

TEST_F(DriverControlsTest, EveryControlIsTappedByWhatAPersonReads) {
    // a switch by the label beside it: only that row's switch flips
    ASSERT_TRUE(driver.tap("记住密码"));
    EXPECT_TRUE(page->remember->isOn());
    EXPECT_FALSE(page->other->isOn());
    ASSERT_TRUE(driver.tap("自动登录"));
    EXPECT_TRUE(page->other->isOn());
    ASSERT_TRUE(driver.tap("记住密码"));
    EXPECT_FALSE(page->remember->isOn());
    // a segment by its title, with the control's value-changed
    ASSERT_TRUE(driver.tap("返程"));
    EXPECT_EQ(page->way->selectedSegmentIndex(), 1);
    EXPECT_THAT(page->events, ElementsAre("segment 1"));
    // a stepper's halves: the first one on screen, or the one beside a label
    ASSERT_TRUE(driver.tap("+"));
    EXPECT_EQ(page->adults->value(), 2);
    ASSERT_TRUE(driver.tap("儿童 +"));
    ASSERT_TRUE(driver.tap("儿童 +"));
    ASSERT_TRUE(driver.tap("儿童 -"));
    EXPECT_EQ(page->children->value(), 1);
    EXPECT_EQ(page->adults->value(), 2);
    EXPECT_FALSE(driver.tap("没有 +"));
    // a section header that acts
    page->events.clear();
    ASSERT_TRUE(driver.tap("展开站点"));
    EXPECT_THAT(page->events, ElementsAre("header"));
}

TEST_F(DriverControlsTest, TypingIntoAFieldReplacesWhatItHeld) {
    ASSERT_TRUE(driver.replaceText(driver.findField("姓名"), "林小晴"));
    EXPECT_EQ(page->name->text(), "林小晴");
    ASSERT_TRUE(driver.replaceText(driver.findField("姓名"), "wrong"));
    ASSERT_TRUE(driver.replaceText(driver.findField("姓名"), "right"));
    EXPECT_EQ(page->name->text(), "right");
    // the old road still adds to the text
    ASSERT_TRUE(driver.typeText("姓名", "!"));
    EXPECT_EQ(page->name->text(), "right!");
}

TEST_F(DriverControlsTest, WebPagesShowTheirTextAndLinksAndLinksGoThroughShouldStart) {
    ASSERT_TRUE(driver.waitFor([&] { return !page->web->isLoading(); }));
    std::string screen = driver.screenText();
    EXPECT_THAT(screen, HasSubstr("web: http://site.example/list?password=*** \"公告\"\n  第一段\n  第二段\n"));
    EXPECT_THAT(screen, HasSubstr("  link: 改道通知 \u2192 appinterface://notice#7\n"));
    EXPECT_THAT(screen, HasSubstr("  link: 登录 \u2192 http://site.example/login?user=a&password=***\n"));
    EXPECT_THAT(screen, Not(HasSubstr("secret")));
    page->events.clear();
    // by its text: the page's rules refuse the app's own address, so nothing loads
    ASSERT_TRUE(driver.tapLink("改道通知"));
    EXPECT_THAT(page->events, ElementsAre("should-start appinterface://notice#7 (link)"));
    EXPECT_FALSE(page->web->isLoading());
    // by its address, as the page gives it
    page->events.clear();
    ASSERT_TRUE(driver.tapLink("/login?user=a&password=secret1"));
    EXPECT_THAT(page->events, ElementsAre("should-start http://site.example/login?user=a&password=secret1 (link)"));
    page->web->stopLoading();
    EXPECT_FALSE(driver.tapLink("没有的链接"));
}

TEST_F(DriverControlsTest, ALinkIsFollowedOnlyWhereItsWordsAreInViewAsAFingerTapsThem) {
    ASSERT_TRUE(driver.waitFor([&] { return !page->web->isLoading(); }));
    // a strip that shows the page's first lines only
    page->web->setFrame(Rect(0, 350, 320, 60));
    page->web->layoutIfNeeded();
    page->events.clear();
    EXPECT_FALSE(driver.tapLink("改道通知"));
    EXPECT_THAT(driver.takeWhyNot(), HasSubstr("out of view"));
    EXPECT_TRUE(page->events.empty());
    // a drag on the page brings it up
    ASSERT_TRUE(driver.pan(page->web, Point{0, -100}));
    ASSERT_TRUE(driver.tapLink("改道通知"));
    EXPECT_THAT(page->events, ElementsAre("should-start appinterface://notice#7 (link)"));
}

TEST_F(DriverControlsTest, AWebPageIsFoundByALineItShowsOrALinksTextForADragButNotTappedByIt) {
    ASSERT_TRUE(driver.waitFor([&] { return !page->web->isLoading(); }));
    for (const char* shown : {"第二段", "改道通知"}) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(driver.findText(shown), page->web);
    }
    EXPECT_EQ(driver.findText("第二"), nullptr);  // part of a line only when asked
    EXPECT_EQ(driver.findText("第二", true), page->web);
    // a tap by a page's words does not tap the page somewhere: its links are followed with tapLink
    page->events.clear();
    EXPECT_FALSE(driver.tap("改道通知"));
    EXPECT_TRUE(page->events.empty());
}
