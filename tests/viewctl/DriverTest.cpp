// The driver acting on a small test page, and the screen as text.

#include <gmock/gmock.h>

#include "platform/draw/Image.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/PanGestureRecognizer.h"
#include "platform/view/TableView.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/TapGestureRecognizer.h"
#include "platform/view/TextField.h"
#include "tests/viewctl/ViewCtlFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A login-like page: fields, buttons in various states, a list, and a switch area worked by
// a gesture whose should-begin does the work and answers no.
class TestPage : public ViewController, public TextFieldShouldChangeCharacters, public GestureRecognizerShouldBegin,
                 public TableViewDataSource, public TableViewDidSelectRow, public TableViewTitleForHeader {
public:
    // Everything the page is made to do is logged here in order. The tests compare the whole list,
    // so an extra or repeated entry fails them just as a missing one does.
    std::vector<std::string> events;
    std::shared_ptr<TextField> phone, password;
    std::shared_ptr<Button> login, hiddenButton, insideOff, covered;
    std::shared_ptr<View> switchArea;
    std::shared_ptr<TableView> table;
    // Indexed by row number both when a cell is filled and when a selection is logged, so row 1
    // shows as "2路" and logs "row 2路".
    std::vector<std::string> rows{"1路", "2路", "3路"};

    TestPage() { setTitle("登录"); }

    void viewDidLoad() override {
        auto v = view();
        v->setBackgroundColor(Color::white());
        // shared_from_this() needs a shared_ptr that already owns the page, so this is done here
        // and not in the constructor. SetUp makes the page with make_shared.
        auto self = std::static_pointer_cast<TestPage>(shared_from_this());

        auto title = std::make_shared<Label>(Rect(20, 70, 200, 24));
        title->setText("请登录");
        v->addSubview(title);
        auto logo = std::make_shared<ImageView>(Rect(250, 70, 40, 24));
        auto img = Image::create(40, 24);
        // The image has no drawn content; its name is what the screen text prints, as <logo.png>.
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
        // The frame is relative to its parent at y 230, so this button lands level with the
        // covered one and the screen text prints both on one line.
        insideOff = button("不可点", Rect(20, 0, 130, 40));
        off->addSubview(insideOff);
        v->addSubview(off);

        // a button under a later view
        covered = button("被遮住", Rect(170, 230, 130, 40));
        v->addSubview(covered);
        auto cover = std::make_shared<View>(Rect(160, 225, 160, 50));
        v->addSubview(cover);

        // A label held as a plain View, hence the cast to set its text. Touches are switched on
        // explicitly, so the gesture test does not rest on a label's default.
        switchArea = std::make_shared<Label>(Rect(20, 280, 280, 30));
        std::static_pointer_cast<Label>(switchArea)->setText("切换方向");
        switchArea->setUserInteractionEnabled(true);
        auto tapG = std::make_shared<TapGestureRecognizer>();
        tapG->setDelegate(self);
        // This entry must never turn up in the log: the delegate refuses the gesture, and the test
        // would show it if the action ran all the same.
        tapG->addTarget(nullptr, [this](const std::shared_ptr<GestureRecognizer>&) { events.push_back("gesture action"); });
        switchArea->addGestureRecognizer(tapG);
        v->addSubview(switchArea);

        table = std::make_shared<TableView>(Rect(0, 320, 320, 150), TableViewStyle::Plain);
        table->setDataSource(self);
        table->setDelegate(self);
        v->addSubview(table);
    }

    // The title is captured by value, so each button logs its own "tap <title>" after this call
    // has returned. The page is captured as a raw pointer and has to outlive any tap.
    std::shared_ptr<Button> button(const std::string& title, Rect frame) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(title);
        b->addTarget(nullptr, [this, title](const std::shared_ptr<Control>&) { events.push_back("tap " + title); }, TouchUpInside);
        return b;
    }

    // only digits go into the phone field
    bool textFieldShouldChangeCharacters(const std::shared_ptr<TextField>&, TextRange, const std::string& s) override {
        // The test is on the whole replacement: "139" passes and "12x" fails. An empty string
        // passes, as all_of over nothing is true. Taking unsigned char keeps isdigit defined for
        // the high bytes of UTF-8 text.
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    }
    // The side effect comes before the refusal, so a tap leaves "should-begin" in the log even
    // though the recogniser never gets to its action.
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>&) override {
        events.push_back("should-begin");
        return false;
    }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>& t, const IndexPath& ip) override {
        // A reused cell still carries the text of its former row, so the text is set below whether
        // the cell is new or not.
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
        // The base set-up comes first because the window used below is inherited from it.
        ViewCtlTest::SetUp();
        page = std::make_shared<TestPage>();
        auto home = std::make_shared<ViewController>();
        home->setTitle("首页");
        nav = std::make_shared<NavigationController>(home);
        window->setRootViewController(nav);
        // Pushing the page over a home page gives the bar its back button, "‹ 首页", which the
        // finding, screen and go-back tests rely on.
        nav->pushViewController(page, false);
        auto help = std::make_shared<BarButtonItem>("帮助", BarButtonItemStyle::Plain);
        // The bar button writes to the page's own log, so its taps can be checked in order with
        // those of the page's buttons.
        help->setTarget(nullptr, [this](const std::shared_ptr<BarButtonItem>&) { page->events.push_back("help"); });
        page->navigationItem()->setRightBarButtonItem(help);
    }
    std::shared_ptr<TestPage> page;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(DriverTest, TapsReachOnlyWhatAPersonCouldTouch) {
    // This text is on screen twice, as the bar's title and on the button; the log entry "tap 登录"
    // proves that the button was the one hit.
    EXPECT_TRUE(driver.tap("登录"));
    EXPECT_FALSE(driver.tap(page->hiddenButton)) << "hidden";
    EXPECT_FALSE(driver.tap(page->insideOff)) << "inside a view that takes no touches";
    EXPECT_FALSE(driver.tap(page->covered)) << "under another view";
    EXPECT_FALSE(driver.tap("隐藏"));
    page->login->setEnabled(false);
    EXPECT_TRUE(driver.tap(page->login)) << "the finger lands, but a disabled button does nothing";
    EXPECT_TRUE(driver.tap("帮助"));
    EXPECT_THAT(page->events, ElementsAre("tap 登录", "help"));
}

TEST_F(DriverTest, AGestureWhoseShouldBeginSaysNoStillDoesItsWork) {
    // The result tells whether the touch landed, not whether the gesture was accepted, so it is
    // true here.
    ASSERT_TRUE(driver.tap("切换方向"));
    EXPECT_THAT(page->events, ElementsAre("should-begin")) << "the recogniser's action does not run";
}

TEST_F(DriverTest, TypingGoesThroughTheFieldsDelegate) {
    // The four keys are offered one at a time: 1 and 3 go in, a is refused, 9 goes in, which
    // leaves "139".
    ASSERT_TRUE(driver.typeText("手机号", "13a9"));
    EXPECT_EQ(page->phone->text(), "139") << "each key asked on its own: the letter is refused";
    EXPECT_TRUE(page->phone->isFirstResponder());
    // With the last argument true, "12x" is offered in one piece and the x sinks all of it. The
    // call still returns true, so only the field's text shows the refusal.
    ASSERT_TRUE(driver.typeText(page->phone, "12x", true));
    EXPECT_EQ(page->phone->text(), "139") << "one paste, refused whole";
    // The password field has no delegate, so letters are accepted, and typing there takes the
    // focus from the phone field.
    ASSERT_TRUE(driver.typeText("密码", "pw"));
    EXPECT_TRUE(page->password->isFirstResponder());
    EXPECT_FALSE(page->phone->isFirstResponder());
    EXPECT_TRUE(driver.clearText(page->phone));
    EXPECT_EQ(page->phone->text(), "");
}

TEST_F(DriverTest, RowsAreTappedThroughTheTablesSelection) {
    // Rows are counted from 0, so section 0, row 1 is "2路". Tapping a cell's text selects its row
    // as well, while a row or section out of range returns false and logs nothing.
    ASSERT_TRUE(driver.tapRow(0, 1));
    ASSERT_TRUE(driver.tap("3路"));
    EXPECT_FALSE(driver.tapRow(0, 9));
    EXPECT_FALSE(driver.tapRow(3, 0));
    EXPECT_THAT(page->events, ElementsAre("row 2路", "row 3路"));
    EXPECT_EQ(page->table->indexPathForSelectedRow(), (IndexPath{0, 2}));
}

TEST_F(DriverTest, FindingLooksAtVisibleViewsByTextTagClassAndOutlet) {
    page->password->identifier = "passwordField";
    page->login->setTag(42);
    EXPECT_EQ(driver.findText("手机号"), page->phone) << "a placeholder counts";
    // The second argument allows a partial match: "方向" is found inside "切换方向".
    EXPECT_EQ(driver.findText("方向", true), page->switchArea);
    EXPECT_EQ(driver.findText("隐藏"), nullptr);
    EXPECT_EQ(driver.findTag(42), page->login);
    EXPECT_EQ(driver.findOutlet("passwordField"), page->password);
    // The class is looked up by its UIKit name, not by the C++ type name TableView.
    EXPECT_EQ(driver.findClass("UITableView"), page->table);
    EXPECT_EQ(driver.findAllText("登录").size(), 2u) << "the bar's title and the button";

    // the page under the top of the stack is out of sight; only the back button names it
    EXPECT_EQ(driver.findText("首页"), nullptr);
    EXPECT_TRUE(driver.findText("‹ 首页"));
}

TEST_F(DriverTest, TheScreenReadsTopToBottom) {
    page->phone->setText("139");
    page->password->setText("pw1");
    // Buttons print in [], fields in {}, images in <>, and views level with each other share a
    // line. The three-character password shows as three dots. The hidden button is absent, but the
    // covered and untouchable ones are printed: the text tells what is visible, not what can be
    // tapped.
    EXPECT_EQ(driver.screenText(),
              "nav: [‹ 首页] | 登录 | [帮助]\n"
              "请登录  <logo.png>\n"
              "{139}\n"
              "{●●●}\n"
              "[登录]\n"
              "[不可点]  [被遮住]\n"
              "切换方向\n"
              "线路\n"
              "1路\n"
              "2路\n"
              "3路\n");
}

TEST_F(DriverTest, AFullScreenBackgroundIsARowOfItsOwn) {
    // The picture overlaps both labels in height, so grouping by overlap alone would pull them all
    // onto one line.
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

TEST_F(DriverTest, GoingBackAndTabsThroughTheDriver) {
    ASSERT_TRUE(driver.goBack());
    EXPECT_EQ(nav->topViewController()->title(), "首页");

    auto tabs = std::make_shared<TabBarController>();
    auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>();
    a->setTabBarItem(std::make_shared<TabBarItem>("查询", nullptr, 0));
    b->setTabBarItem(std::make_shared<TabBarItem>("更多", nullptr, 2));
    // The badge is expected in brackets after the tab's title, and the selected tab between
    // asterisks.
    b->tabBarItem()->setBadgeValue("3");
    tabs->setViewControllers({a, b});
    nav->pushViewController(tabs, true);
    EXPECT_THAT(driver.screenText(), HasSubstr("tabs: [*查询*] [更多(3)]"));
    ASSERT_TRUE(driver.tapTab("更多"));
    // The index is the tab's position in the list, 1, and not the 2 given to its item.
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_FALSE(driver.tapTab("没有"));
}

TEST_F(DriverTest, ToastsAndTimePassOnTheVirtualClock) {
    auto toast = std::make_shared<Label>(Rect(50, 298, 220, 65));
    toast->setText("注销成功");
    window->addSubview(toast);
    // The completion block holds its own reference to the toast and takes it off the window when
    // the fade ends. Until the clock is moved, the text must still be readable although the target
    // alpha is 0.
    View::animate(3.0, [&] { toast->setAlpha(0); }, [toast](bool) { toast->removeFromSuperview(); });
    EXPECT_THAT(driver.screenText(), HasSubstr("注销成功")) << "still on screen while it fades";
    // Just past the 3.0 seconds of the fade, so the completion has run; no real time is spent
    // waiting.
    driver.advance(3.1);
    EXPECT_THAT(driver.screenText(), ::testing::Not(HasSubstr("注销成功")));
}

}  // namespace
