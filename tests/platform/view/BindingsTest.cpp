// Outlet and action tables: members bound by name and checked against the view's type, a
// subclass's table in front of its base's, actions that hold their owner weakly, and every
// binding mistake reported to the fault handler.

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/TextField.h"
#include "tests/platform/view/ViewCtlFixture.h"

using namespace platform;

namespace {

// Loads small JSON interface descriptions and checks which members were filled, which actions ran
// and which faults were reported. A page passed to the loader is the owner of the file: the outlet
// and selector names in the JSON are looked up in the tables that BasePage and FormPage return. A
// cell with no such owner has to serve as its own. The fixture swaps in a fault handler for the
// length of each test, so mistakes gather in a vector instead of going to the previous handler.
class BasePage : public ViewController {
    QY_CLASS(BasePage, ViewController)
public:
    std::shared_ptr<Label> title;
    std::vector<std::string> calls;
    void back() { calls.push_back("back"); }
};

QY_BINDINGS(BasePage) { return Table().outlet("title", &Self::title).action("back", &Self::back); }

class FormPage : public BasePage {
    QY_CLASS(FormPage, BasePage)
public:
    // The member's type takes part in the check: a file that offers a UILabel under this name
    // leaves the pointer null and reports a fault.
    std::shared_ptr<TextField> name;
    // Typed as the base View, so a UIButton can bind here; the test casts it back before pressing
    // it.
    std::shared_ptr<View> anyView;
    // Needs a sender, since it reads the identifier without a null check. A button bound to the
    // outlet anyView logs "send:anyView".
    void send(const std::shared_ptr<View>& sender) { calls.push_back("send:" + sender->identifier); }
    // Unlike send, accepts a null pointer and logs it as "press:none".
    void press(const std::shared_ptr<Button>& button) { calls.push_back(button ? "press:button" : "press:none"); }
};

QY_BINDINGS(FormPage) {
    // Lists only what this class adds; title and back are found in BasePage's table. The colon is
    // part of the selector name, so the file must write "send:" and not "send".
    return Table()
        .outlet("name", &Self::name)
        .outlet("anyView", &Self::anyView)
        .action("send:", &Self::send)
        .action("press:", &Self::press);
}

class NoteCell : public TableViewCell, public InterfaceOwner {
    QY_CLASS(NoteCell, InterfaceOwner)
public:
    std::shared_ptr<Label> note;
};

QY_BINDINGS(NoteCell) { return Table().outlet("note", &Self::note); }

class BindingsTest : public viewctl::ViewCtlTest {
protected:
    void SetUp() override {
        ViewCtlTest::SetUp();
        // The lambda captures this fixture, so the handler it replaces is kept and put back before
        // the fixture is destroyed.
        m_previous = setBindingFaultHandler([this](const std::string& m) { faults.push_back(m); });
    }
    void TearDown() override {
        setBindingFaultHandler(std::move(m_previous));
        ViewCtlTest::TearDown();
    }
    static Value file(const char* json) { return Value::fromJson(json); }

    // Messages in the order they were reported; the tests rely on that order when they index it.
    std::vector<std::string> faults;

private:
    BindingFaultHandler m_previous;
};

TEST_F(BindingsTest, OutletsAndActionsOfTheClassAndItsBaseBindByName) {
    auto page = std::make_shared<FormPage>();
    InterfaceFile::loadFromValue(file(R"({"objects": [{"class": "UIView", "outlet": "view", "subviews": [
        {"class": "UILabel", "outlet": "title", "text": "表单"},
        {"class": "UITextField", "outlet": "name"},
        {"class": "UIButton", "outlet": "anyView", "actions": [{"event": "touchUpInside", "selector": "send:"},
                                                               {"event": "touchUpInside", "selector": "press:"},
                                                               {"event": "touchUpInside", "selector": "back"}]}]}]})"),
                                 page.get());
    EXPECT_THAT(faults, ::testing::IsEmpty());
    ASSERT_TRUE(page->title);
    EXPECT_EQ(page->title->text(), "表单");
    EXPECT_TRUE(page->name);
    ASSERT_TRUE(page->anyView);
    EXPECT_EQ(page->view(), page->anyView->superview()) << "the base's \"view\" outlet still binds";

    // The cast result is used unchecked, which holds because the file makes this view a UIButton.
    // The three selectors on the one event then run in file order.
    std::dynamic_pointer_cast<Button>(page->anyView)->sendActionsForControlEvents(TouchUpInside);
    EXPECT_THAT(page->calls, ::testing::ElementsAre("send:anyView", "press:button", "back"));
    EXPECT_EQ(page->className(), "FormPage");
    EXPECT_STREQ(FormPage::staticClassName(), "FormPage");
}

TEST_F(BindingsTest, EveryKindOfMistakeIsReportedAndLeavesTheMemberEmpty) {
    auto page = std::make_shared<FormPage>();
    InterfaceFile::loadFromValue(file(R"({"objects": [{"class": "UIView", "subviews": [
        {"class": "UILabel", "outlet": "name"},
        {"class": "UILabel", "outlet": "nosuchOutlet"},
        {"class": "NoSuchClass"},
        {"class": "UIButton", "actions": [{"event": "touchUpInside", "selector": "nosuch:"},
                                          {"event": "noSuchEvent", "selector": "send:"}]}]}]})"),
                                 page.get());
    EXPECT_FALSE(page->name) << "a label is not a text field";
    // Stops here on a wrong count, because the checks below index five entries. They follow the
    // file: wrong type, unknown outlet, unknown class, unknown selector, unknown event.
    ASSERT_EQ(faults.size(), 5u) << ::testing::PrintToString(faults);
    EXPECT_THAT(faults[0], ::testing::HasSubstr("outlet name of FormPage is a UILabel"));
    EXPECT_THAT(faults[1], ::testing::HasSubstr("no outlet nosuchOutlet"));
    EXPECT_THAT(faults[2], ::testing::HasSubstr("unknown class NoSuchClass"));
    EXPECT_THAT(faults[3], ::testing::HasSubstr("no action nosuch:"));
    EXPECT_THAT(faults[4], ::testing::HasSubstr("unknown event"));
}

TEST_F(BindingsTest, AnActionOfAPageThatHasGoneDoesNothing) {
    auto page = std::make_shared<FormPage>();
    auto action = page->actionForSelector("back");
    ASSERT_TRUE(action);
    action(nullptr);
    EXPECT_THAT(page->calls, ::testing::ElementsAre("back"));
    // Expires on reset only if page was the last strong reference, which shows that the action
    // holds none.
    std::weak_ptr<FormPage> weak = page;
    page.reset();
    EXPECT_TRUE(weak.expired()) << "the action does not keep its page";
    action(nullptr);  // must not crash
    // An unknown selector gives an empty action, here asked of a temporary that no shared_ptr
    // owns.
    EXPECT_FALSE(FormPage().actionForSelector("nosuch:"));
}

TEST_F(BindingsTest, ACellThatLoadsItsOwnFileBindsToItself) {
    // Has to come before the load, or the name in the file would be an unknown class.
    ClassRegistry::shared().registerView("NoteCell", [] { return std::static_pointer_cast<View>(std::make_shared<NoteCell>()); });
    // The owner is null, so the label's outlet can only land in the cell that contains it.
    auto top = InterfaceFile::loadFromValue(file(R"({"objects": [{"class": "NoteCell", "subviews": [
        {"class": "UILabel", "outlet": "note", "text": "备注"}]}]})"),
                                            nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto cell = std::dynamic_pointer_cast<NoteCell>(top[0].view);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->note);
    EXPECT_EQ(cell->note->text(), "备注");
    EXPECT_EQ(cell->className(), "NoteCell");
    EXPECT_THAT(faults, ::testing::IsEmpty());
}

}  // namespace
