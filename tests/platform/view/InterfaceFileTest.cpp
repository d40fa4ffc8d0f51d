// Interface files: view trees, outlets and actions bound by name, controllers from files,
// and the class registry.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Bundle.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Screen.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;

// A page of the kind the app writes: outlets and actions by name.
class LoginTestPage : public ViewController {
public:
    // A page holds its bound controls here. Each stays null until bindOutlet sees its name with a
    // view of the right type.
    std::shared_ptr<TextField> nameField, passwordField;
    std::shared_ptr<Button> loginButton;
    // One entry per action that ran, in order, so a test can compare the whole sequence and notice
    // extra calls as well as lost ones.
    std::vector<std::string> actions;
    bool outletsAtLoad = false;

    // The assignment sits inside the return, so the result tells both that the name is known and
    // that the cast worked: a label offered as "nameField" leaves the field null and returns
    // false. Names not listed here, such as "view" in the login file, go to the base class.
    bool bindOutlet(const std::string& name, const std::shared_ptr<View>& v) override {
        if (name == "nameField") return (nameField = std::dynamic_pointer_cast<TextField>(v)) != nullptr;
        if (name == "passwordField") return (passwordField = std::dynamic_pointer_cast<TextField>(v)) != nullptr;
        if (name == "loginButton") return (loginButton = std::dynamic_pointer_cast<Button>(v)) != nullptr;
        return ViewController::bindOutlet(name, v);
    }
    // Turns a selector name into a callable. The lambdas capture a weak pointer, because a strong
    // one kept by a button in the page's own view tree would form an ownership cycle and the page
    // would never be freed.
    InterfaceAction actionForSelector(const std::string& selector) override {
        std::weak_ptr<ViewController> weak = weak_from_this();
        if (selector == "login:")
            return [weak](const std::shared_ptr<View>& sender) {
                // lock() gives null once the page is gone, and the action then does nothing. The
                // static cast is sound because the pointer was taken from this same LoginTestPage.
                if (auto self = std::static_pointer_cast<LoginTestPage>(weak.lock()))
                    self->actions.push_back(sender == self->loginButton ? "login:loginButton" : "login:other");
            };
        if (selector == "forgot")
            return [weak](const std::shared_ptr<View>&) {
                if (auto self = std::static_pointer_cast<LoginTestPage>(weak.lock())) self->actions.push_back("forgot");
            };
        // An empty function means that the page has no such action; "noSuchAction" in the login
        // file ends up here.
        return {};
    }
    // Takes a snapshot at load time. Checking the outlets later from the test would not show
    // whether they were already bound when viewDidLoad ran.
    void viewDidLoad() override { outletsAtLoad = nameField && passwordField && loginButton; }
};
// Makes the class available by its name, which is how the tests ask ClassRegistry for it.
QY_REGISTER_VIEW_CONTROLLER(LoginTestPage)

// A cell that loads its own file: its outlets bind to itself.
class StationTestCell : public TableViewCell, public InterfaceOwner {
public:
    std::shared_ptr<Label> nameLabel;
    // Same contract as the page's version, but an unknown name is simply refused instead of being
    // passed to a base class.
    bool bindOutlet(const std::string& name, const std::shared_ptr<View>& v) override {
        if (name == "nameLabel") return (nameLabel = std::dynamic_pointer_cast<Label>(v)) != nullptr;
        return false;
    }
    std::string className() const override { return "StationTestCell"; }
};
// Registration lets an interface file name this class in its "class" entry and get a real
// StationTestCell, with its nameLabel outlet.
QY_REGISTER_VIEW(StationTestCell)

class TestNavBar : public NavigationBar {
public:
    // The navigation controller test tells this bar from the stock one by this string.
    std::string className() const override { return "TestNavBar"; }
};
QY_REGISTER_VIEW(TestNavBar)

namespace {

// Mixes good entries with ones the loader must tolerate: a selector the page lacks, an event
// called "bogus", an unregistered class, an image that is not there and an outlet nobody knows.
// Tags 5, 7 and 9 mark views without outlets so that the test can find them.
const char* kLoginPage = R"({"objects": [{"class": "UIView", "frame": [0, 0, 320, 568], "backgroundColor": "#ffffff",
  "outlet": "view", "subviews": [
    {"class": "UILabel", "frame": [20, 80, 280, 30], "text": "账号登录", "font": {"size": 18, "bold": true},
     "textAlignment": "center", "textColor": [51, 51, 51], "tag": 5},
    {"class": "UITextField", "frame": [20, 130, 280, 36], "placeholder": "用户名", "outlet": "nameField"},
    {"class": "UITextField", "frame": [20, 180, 280, 36], "placeholder": "密码", "secure": true, "outlet": "passwordField"},
    {"class": "UIButton", "frame": [20, 240, 280, 44], "title": "登录", "outlet": "loginButton",
     "actions": [{"event": "touchUpInside", "selector": "login:"}]},
    {"class": "UIButton", "frame": [20, 300, 280, 44], "title": "忘记密码",
     "actions": [{"selector": "forgot"}, {"selector": "noSuchAction"}, {"event": "bogus", "selector": "login:"}]},
    {"class": "NoSuchClass", "frame": [0, 0, 10, 10], "tag": 9},
    {"class": "UIView", "frame": [0, 500, 320, 68], "autoresizingMask": ["flexibleWidth", "flexibleTopMargin"], "tag": 7},
    {"class": "UIImageView", "frame": [0, 0, 33, 33], "image": "no-such-image.png", "hidden": true, "outlet": "unknownOutlet"}
  ]}]})";

class InterfaceFileTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        ViewCtlTest::SetUp();
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // string, and afterwards tmpl holds the real directory name.
        std::string tmpl = (std::filesystem::temp_directory_path() / "qyviewctl-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_root = tmpl;
        // The directory has to exist before the first write, since an ofstream does not create
        // missing directories.
        std::filesystem::create_directories(m_root + "/ui");
        Bundle::setMainRoot(m_root);
        write("LoginTestPage", kLoginPage);
    }
    void TearDown() override {
        // The main root is reset before the directory is deleted, so the bundle does not keep
        // pointing at a path that is gone.
        Bundle::setMainRoot({});
        // With an error_code, remove_all reports a failure through ec instead of throwing, and the
        // base TearDown still runs.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        ViewCtlTest::TearDown();
    }
    // Creates or replaces ui/<name>.json. The stream is a temporary that closes at the end of the
    // statement, so the text has been handed to the file before the caller loads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_root + "/ui/" + name + ".json") << text;
    }
    std::string m_root;
};

TEST_F(InterfaceFileTest, APageLoadsItsFileWithOutletsAndActionsBoundByName) {
    // The first argument picks the class, the second the interface file; here they happen to be
    // the same word.
    auto vc = ClassRegistry::shared().createViewController("LoginTestPage", "LoginTestPage");
    auto page = std::dynamic_pointer_cast<LoginTestPage>(vc);
    ASSERT_TRUE(page);
    window->setRootViewController(page);

    EXPECT_TRUE(page->outletsAtLoad) << "outlets are bound before viewDidLoad";
    EXPECT_EQ(page->nameField->placeholder(), "用户名");
    EXPECT_TRUE(page->passwordField->isSecureTextEntry());
    // The outlet name also becomes the view's identifier.
    EXPECT_EQ(page->nameField->identifier, "nameField");
    auto title = std::dynamic_pointer_cast<Label>(page->view()->viewWithTag(5));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font(), Font::boldSystem(18));
    EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(title->textColor(), Color::rgb255(51, 51, 51));
    EXPECT_EQ(page->view()->viewWithTag(7)->autoresizingMask(), unsigned(FlexibleWidth | FlexibleTopMargin));
    // an unknown class stands in as a plain view
    ASSERT_TRUE(page->view()->viewWithTag(9));
    EXPECT_EQ(page->view()->viewWithTag(9)->className(), "UIView");

    // The driver finds both buttons by their titles; the second has no outlet, so its title is the
    // test's only handle on it.
    ASSERT_TRUE(driver.tap("登录"));
    ASSERT_TRUE(driver.tap("忘记密码"));
    // The second button lists three actions but adds one entry. "forgot" names no event and still
    // runs on a tap, "noSuchAction" resolves to nothing, and "login:" under the "bogus" event must
    // not fire, or "login:other" would appear here.
    EXPECT_THAT(page->actions, ::testing::ElementsAre("login:loginButton", "forgot"))
        << "actions the owner lacks and unknown events are left out";

    // The field is found by its placeholder text, not by its outlet name.
    ASSERT_TRUE(driver.typeText("用户名", "qd001"));
    EXPECT_EQ(page->nameField->text(), "qd001");
    EXPECT_EQ(driver.findOutlet("passwordField"), page->passwordField);
}

TEST_F(InterfaceFileTest, AMissingOrBrokenFileGivesAPlainViewAndNeverCrashes) {
    // The text stops in the middle of an object, so it cannot be parsed as JSON.
    write("Corrupt", "{\"objects\": [ {\"class\": ");
    // This one is well-formed JSON, but its values have the wrong kind, such as a number for the
    // class and a word for the frame. It therefore exercises the property readers and not the
    // parser.
    write("Odd", R"({"objects": [{"class": 5, "frame": "wide", "tag": "x", "subviews": 7, "alpha": "1",
                     "autoresizingMask": "all", "backgroundColor": "#12", "font": 3, "actions": {"a": 1}},
                    "not an object", [1, 2]]})");
    // "Missing" is never written, so the loop covers an absent file and an unparsable one with the
    // same expectations.
    for (std::string name : {"Missing", "Corrupt"}) {
        SCOPED_TRACE(name);
        auto page = std::make_shared<ViewController>(name);
        ASSERT_TRUE(page->view());
        EXPECT_EQ(page->view()->frame(), Screen::main().bounds());
        EXPECT_TRUE(page->view()->subviews().empty());
    }
    auto odd = InterfaceFile::load("Odd", nullptr);
    ASSERT_EQ(odd.size(), 1u) << "only the object entry makes something";
    EXPECT_EQ(odd[0].view->tag(), 0);
    EXPECT_EQ(odd[0].view->alpha(), 1.0);

    // a file nested far deeper than any real one is cut off, not followed into the stack
    std::string deep;
    // Each round opens an object and an array, and the second loop closes both, so the text stays
    // balanced. 5000 rounds give 10000 nested levels, which tests the depth limit and not the
    // handling of broken syntax.
    for (int i = 0; i < 5000; ++i) deep += R"({"class": "UIView", "subviews": [)";
    deep += "{}";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    write("Deep", R"({"objects": [)" + deep + "]}");
    // The result is not checked: the test is that the call returns at all.
    InterfaceFile::load("Deep", nullptr);

    EXPECT_TRUE(InterfaceFile::exists("LoginTestPage"));
    EXPECT_FALSE(InterfaceFile::exists("Missing"));
    // The path ui/../ui/LoginTestPage.json does lead to a file that exists, so false here can only
    // come from refusing the name.
    EXPECT_FALSE(InterfaceFile::exists("../ui/LoginTestPage")) << "names stay inside the bundle";
}

TEST_F(InterfaceFileTest, ANavigationControllerFileCarriesTheAppsOwnBar) {
    write("NavController", R"({"objects": [{"class": "UINavigationController",
        "navigationBar": {"class": "TestNavBar", "textColor": "white", "backgroundImage": "top_bar.jpg"}}]})");
    // A top-level object can be a view or a controller; this file makes a controller, so that
    // member is the one to read.
    auto first = InterfaceFile::firstTopLevelObject("NavController");
    auto nav = std::dynamic_pointer_cast<NavigationController>(first.controller);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->navigationBar()->className(), "TestNavBar");
    // The bar's "textColor" entry is read back as the title colour.
    EXPECT_EQ(nav->navigationBar()->titleTextColor(), Color::white());

    auto home = std::make_shared<ViewController>();
    home->setTitle("晴屿畅途");
    nav->setRootViewController(home);
    window->setRootViewController(nav);
    EXPECT_EQ(home->navigationController(), nav);
    EXPECT_THAT(driver.screenText(), ::testing::HasSubstr("nav: | 晴屿畅途 |"));
}

TEST_F(InterfaceFileTest, ACellFileWithoutOwnerBindsToTheCellItself) {
    write("StationTestCell", R"({"objects": [{"class": "StationTestCell", "frame": [0, 0, 320, 44], "subviews": [
        {"class": "UILabel", "frame": [10, 0, 200, 44], "text": "火车站", "outlet": "nameLabel"}]}]})");
    // No owner is passed, so the outlet can only reach nameLabel through the cell's own
    // bindOutlet.
    auto objects = InterfaceFile::load("StationTestCell", nullptr);
    ASSERT_EQ(objects.size(), 1u);
    auto cell = std::dynamic_pointer_cast<StationTestCell>(objects[0].view);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->nameLabel);
    EXPECT_EQ(cell->nameLabel->text(), "火车站");
    EXPECT_EQ(cell->nameLabel->superview(), cell);
}

// Pages that name no interface file: one has a file named like its class, one has none.
class FileNamedPage : public ViewController {
    QY_CLASS(FileNamedPage, ViewController)
};
// The table is empty: the page binds no names, which is enough for a test that only looks at which
// file was loaded.
QY_BINDINGS(FileNamedPage) { return Table(); }
class FilelessPage : public ViewController {
    QY_CLASS(FilelessPage, ViewController)
};
QY_BINDINGS(FilelessPage) { return Table(); }

TEST_F(InterfaceFileTest, APageWithoutAFileNameLoadsTheFileNamedLikeItsClass) {
    // Tags 42 and 43 show which of the two files a view came from.
    write("FileNamedPage", R"({"objects": [{"class": "UIView", "frame": [0, 0, 320, 100], "tag": 42}]})");
    write("OtherPageFile", R"({"objects": [{"class": "UIView", "frame": [0, 0, 320, 100], "tag": 43}]})");

    auto named = std::make_shared<FileNamedPage>();
    EXPECT_EQ(named->nibName(), "FileNamedPage");
    EXPECT_EQ(named->view()->tag(), 42);

    auto told = std::make_shared<FileNamedPage>();
    // The name is set before the first call to view(), since that call is what loads the file.
    told->setNibName("OtherPageFile");
    EXPECT_EQ(told->view()->tag(), 43) << "a file it is given wins over its class's name";

    auto plain = std::make_shared<FilelessPage>();
    // nibName() reports the class name even when no such file exists; the fallback to a plain view
    // happens on loading.
    EXPECT_EQ(plain->nibName(), "FilelessPage");
    ASSERT_TRUE(plain->view()) << "no file of its name: a plain view";
    EXPECT_TRUE(plain->view()->subviews().empty());
}

TEST_F(InterfaceFileTest, EachLoadBuildsItsOwnViewsAndAFileChangedOnDiskIsReadAgain) {
    write("StationTestCell", R"({"objects": [{"class": "StationTestCell", "frame": [0, 0, 320, 44], "subviews": [
        {"class": "UILabel", "frame": [10, 0, 200, 44], "text": "火车站", "outlet": "nameLabel"}]}]})");
    auto first = std::dynamic_pointer_cast<StationTestCell>(InterfaceFile::firstTopLevelObject("StationTestCell").view);
    ASSERT_TRUE(first && first->nameLabel);
    // Both a nested label and the top view are changed, so a second load that shared either of
    // them would fail the checks below.
    first->nameLabel->setText("镇海路");
    first->setFrame(Rect(0, 0, 100, 10));
    auto second = std::dynamic_pointer_cast<StationTestCell>(InterfaceFile::firstTopLevelObject("StationTestCell").view);
    ASSERT_TRUE(second && second->nameLabel);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->nameLabel->text(), "火车站") << "what one page changed is not in the next load";
    EXPECT_EQ(second->frame(), Rect(0, 0, 320, 44));

    // The same name is written again with other content. The new label text is one character
    // longer, so the file also differs in size (three more UTF-8 bytes), even if both writes get
    // the same timestamp.
    write("StationTestCell", R"({"objects": [{"class": "StationTestCell", "frame": [0, 0, 320, 60], "subviews": [
        {"class": "UILabel", "frame": [10, 0, 200, 60], "text": "晴屿大学", "outlet": "nameLabel"}]}]})");
    auto third = std::dynamic_pointer_cast<StationTestCell>(InterfaceFile::firstTopLevelObject("StationTestCell").view);
    ASSERT_TRUE(third && third->nameLabel);
    EXPECT_EQ(third->nameLabel->text(), "晴屿大学");
}

TEST_F(InterfaceFileTest, TheBundlesFontsAreListedOnceEach) {
    // Fonts sit at the top level and in subviews. The last one has its keys in the other order and
    // a space before the colon, so a search for one fixed spelling would miss it.
    write("A", R"({"objects": [{"class": "UILabel", "font": {"size": 13}, "subviews": [
        {"class": "UIButton", "font": {"size": 15, "bold": true}},
        {"class": "UILabel", "font" : { "bold": true, "size": 9 }}]}]})");
    // Repeats size 13 from the other file, gives a font that is not an object, and puts the quoted
    // word "font" inside a label's text. None of these may add an entry.
    write("B", R"({"objects": [{"class": "UILabel", "font": {"size": 13}}, {"class": "UILabel", "font": 3},
        {"class": "UILabel", "text": "\"font\" in a text"}]})");
    auto fonts = InterfaceFile::fontsInBundle();
    // Five valid font entries across the three files give four results, because size 13 occurs
    // twice. The matcher ignores order but demands the exact number, so a duplicate would fail.
    EXPECT_THAT(fonts, ::testing::UnorderedElementsAre(Font::system(13), Font::boldSystem(15), Font::boldSystem(9),
                                                       Font::boldSystem(18)))  // 18 bold: the login page's title
        << "the fixture's own page names 18 bold";
}

// Uses no fixture, so there is no window or temporary bundle: the registry is tested by itself.
TEST(ClassRegistryTest, NamesMakeTheirClassesAndUnknownNamesMakeNone) {
    auto& r = ClassRegistry::shared();
    EXPECT_FALSE(r.create("NoSuchPageController"));
    EXPECT_EQ(r.createViewController("NoSuchPageController"), nullptr);
    EXPECT_EQ(r.createView("LoginTestPage"), nullptr) << "a page is not a view";
    // The second argument becomes the controller's nibName; creating the page here does not ask
    // for its view.
    auto page = r.create("LoginTestPage", "LoginTestPage");
    ASSERT_TRUE(page.controller);
    EXPECT_EQ(page.controller->nibName(), "LoginTestPage");
    EXPECT_TRUE(std::dynamic_pointer_cast<StationTestCell>(r.createView("StationTestCell")));
    EXPECT_EQ(r.createView("UILabel")->className(), "UILabel");
    EXPECT_TRUE(std::dynamic_pointer_cast<NavigationController>(r.createViewController("UINavigationController")));
}

}  // namespace

// The JSON is parsed in memory and passed straight to the loader, so no interface file is needed.
TEST(InterfaceFileImages, APictureTheBundleLacksBecomesALabelledPlaceholder) {
    auto objects = InterfaceFile::loadFromValue(
        Value::fromJson(R"({"objects":[{"class":"UIImageView","frame":[0,0,40,40],"image":"no_such_picture.png"}]})"),
        nullptr);
    ASSERT_EQ(objects.size(), 1u);
    auto imageView = std::dynamic_pointer_cast<ImageView>(objects[0].view);
    ASSERT_TRUE(imageView);
    // The image is not null even though the picture is absent; it carries a missing flag and the
    // requested name, so callers must check the flag and not the pointer.
    ASSERT_TRUE(imageView->image());
    EXPECT_TRUE(imageView->image()->missing);
    EXPECT_EQ(imageView->image()->name, "no_such_picture.png");
}
