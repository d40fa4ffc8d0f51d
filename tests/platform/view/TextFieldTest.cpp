/*
 * Types into text fields and a text view as a user would, and checks the text, the order of the
 * delegate's questions and what the screen shows. FormPage logs the questions and gives answers a
 * test can flip; one page serves both the name and the secret field, so its log shows how focus
 * passes between them. Text goes in only while a field is editing, and each keystroke is first put
 * to the delegate with its range in UTF-16 units. An accepted one then fires EditingChanged into
 * the events list. NotePage plays the delegate for the text view.
 */
#include <gtest/gtest.h>

#include "platform/view/GestureRecognizer.h"
#include "platform/view/TextField.h"
#include "platform/view/TextView.h"

using namespace platform;

namespace {
// Answers every callback and records them; its answers can be changed per test.
struct FormPage : TextFieldShouldBeginEditing, TextFieldDidBeginEditing, TextFieldShouldEndEditing, TextFieldDidEndEditing,
                  TextFieldShouldChangeCharacters, TextFieldShouldReturn, TextFieldShouldClear {
    std::vector<std::string> log;
    bool begin = true, end = true, change = true, ret = true, clear = true;
    size_t maxLength = 100;
    // Filled before the answer is worked out, so refused changes are in it too.
    std::vector<TextRange> ranges;
    bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>& f) override {
        log.push_back("shouldBegin:" + f->placeholder());
        return begin;
    }
    void textFieldDidBeginEditing(const std::shared_ptr<TextField>& f) override { log.push_back("didBegin:" + f->placeholder()); }
    bool textFieldShouldEndEditing(const std::shared_ptr<TextField>& f) override {
        log.push_back("shouldEnd:" + f->placeholder());
        return end;
    }
    void textFieldDidEndEditing(const std::shared_ptr<TextField>& f) override { log.push_back("didEnd:" + f->placeholder()); }
    bool textFieldShouldChangeCharacters(const std::shared_ptr<TextField>& f, TextRange range, const std::string& s) override {
        ranges.push_back(range);
        // a length limit as the forms have, counted in UTF-16 as the platform does
        size_t after = TextMetrics::utf16Length(f->text()) - range.length + TextMetrics::utf16Length(s);
        // With a limit of 4, "张😀a" has 1 + 2 + 1 = 4 units and "b" would make 5, so it is refused.
        // The range has to lie within the text, as the sizes are unsigned and the subtraction
        // would wrap.
        return change && after <= maxLength;
    }
    bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
        log.push_back("return");
        return ret;
    }
    bool textFieldShouldClear(const std::shared_ptr<TextField>&) override { return clear; }
};

// Only one callback: the others are simply not asked.
struct ReturnOnly : TextFieldShouldReturn {
    int returns = 0;
    bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
        ++returns;
        return true;
    }
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_shared<FormPage>();
        root = make<View>(Rect(0, 0, 320, 480));
        name = make<TextField>(Rect(10, 10, 200, 30));
        name->setPlaceholder("name");
        pass = make<TextField>(Rect(10, 50, 200, 30));
        pass->setPlaceholder("password");
        pass->setSecureTextEntry(true);
        for (auto& f : {name, pass}) {
            f->setDelegate(page);
            root->addSubview(f);
            f->addTarget(nullptr, [this](const std::shared_ptr<Control>& c) {
                events.push_back("changed:" + std::static_pointer_cast<TextField>(c)->text());
            }, EditingChanged);
        }
    }
    // Forced, because a test may leave page->end false, and there is one first responder for all
    // views: a field left editing would carry over into the next test.
    void TearDown() override { root->endEditing(true); }
    std::shared_ptr<FormPage> page;
    std::shared_ptr<View> root;
    std::shared_ptr<TextField> name, pass;
    std::vector<std::string> events;
};
}  // namespace

TEST_F(TextFieldTest, FocusMovesThroughTheDelegateInOrder) {
    GestureRecognizer::deliverTap(root, {20, 20});
    EXPECT_TRUE(name->isEditing());
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_EQ(View::currentFirstResponder(), name);
    // The new field is asked first, and only if it may begin is the old one asked to end. The new
    // one's didBegin comes last, when the old one has let go.
    pass->becomeFirstResponder();
    EXPECT_EQ(page->log, (std::vector<std::string>{"shouldBegin:name", "didBegin:name", "shouldBegin:password",
                                                   "shouldEnd:name", "didEnd:name", "didBegin:password"}));
    EXPECT_FALSE(name->isEditing());

    // a field that will not let go keeps the keyboard
    page->log.clear();
    page->end = false;
    // The name field may begin, but the password field refuses to end, so the whole move fails and
    // the focus stays where it was.
    EXPECT_FALSE(name->becomeFirstResponder());
    EXPECT_TRUE(pass->isFirstResponder());
    EXPECT_FALSE(name->isEditing());
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(root->endEditing(true));
    EXPECT_EQ(View::currentFirstResponder(), nullptr);
    EXPECT_FALSE(pass->isEditing());

    // refusing to begin: nothing starts
    page->end = true;
    page->begin = false;
    page->log.clear();
    EXPECT_FALSE(name->becomeFirstResponder());
    EXPECT_EQ(page->log, (std::vector<std::string>{"shouldBegin:name"}));
    EXPECT_FALSE(name->insertText("x"));
    EXPECT_EQ(name->text(), "");
}

TEST_F(TextFieldTest, TypingAsksWithUtf16RangesAndHonoursRefusals) {
    ASSERT_TRUE(name->becomeFirstResponder());
    page->maxLength = 4;
    EXPECT_TRUE(name->insertText("张"));
    EXPECT_TRUE(name->insertText("😀"));  // two UTF-16 units
    EXPECT_TRUE(name->insertText("a"));
    EXPECT_FALSE(name->insertText("b"));  // would make 5 units
    EXPECT_EQ(name->text(), "张😀a");
    // Four, not three: the refused "b" was asked about as well. Each insertion is an empty range
    // at the end of the text, at 1 after "张" and at 3 once the two units of the emoji are in.
    ASSERT_EQ(page->ranges.size(), 4u);
    EXPECT_EQ(page->ranges[1], (TextRange{1, 0}));
    EXPECT_EQ(page->ranges[2], (TextRange{3, 0}));
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_TRUE(name->deleteBackward());  // the emoji goes whole
    EXPECT_EQ(page->ranges.back(), (TextRange{1, 2}));
    EXPECT_EQ(name->text(), "张");
    EXPECT_EQ(events, (std::vector<std::string>{"changed:张", "changed:张😀", "changed:张😀a", "changed:张😀", "changed:张"}));

    page->clear = false;
    EXPECT_FALSE(name->clear());
    EXPECT_EQ(name->text(), "张");
    page->clear = true;
    EXPECT_TRUE(name->clear());
    EXPECT_EQ(name->dumpText(), "name");  // empty: the placeholder shows
}

TEST_F(TextFieldTest, KeystrokesAfterTheTextWasSetCountFromTheNewText) {
    // the field keeps its length along with the keystrokes: a text set in between restarts it
    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(name->insertText("ab"));
    // Moves the end to 1 + 2 = 3 units while the field is editing. Counting on from "ab" would ask
    // about "c" at 2.
    name->setText("张😀");
    EXPECT_TRUE(name->insertText("c"));
    EXPECT_EQ(page->ranges.back(), (TextRange{3, 0}));
    EXPECT_EQ(name->text(), "张😀c");
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_EQ(page->ranges.back(), (TextRange{3, 1}));
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_EQ(page->ranges.back(), (TextRange{1, 2}));
    EXPECT_EQ(name->text(), "张");
    EXPECT_TRUE(name->clear());
    // Clearing starts the count over as well, so the next letter is asked for at 0.
    EXPECT_TRUE(name->insertText("d"));
    EXPECT_EQ(page->ranges.back(), (TextRange{0, 0}));
}

TEST_F(TextFieldTest, ReturnEndsEditingOnlyWithAnExitActionAndSecureTextNeverShows) {
    ASSERT_TRUE(pass->becomeFirstResponder());
    pass->insertText("secret1");
    EXPECT_EQ(pass->dumpText().find("secret"), std::string::npos);
    EXPECT_EQ(pass->dumpText(), "●●●●●●●");

    // True is the page's answer to the return key and not a sign that the editing ended.
    EXPECT_TRUE(pass->pressReturn());
    EXPECT_TRUE(pass->isEditing());  // no exit action: the keyboard stays
    int exits = 0;
    pass->addTarget(nullptr, [&](const std::shared_ptr<Control>&) { ++exits; }, EditingDidEndOnExit);
    // A no from the page stops the key before the exit action; with a yes the action fires once
    // and the editing ends.
    page->ret = false;
    EXPECT_FALSE(pass->pressReturn());
    EXPECT_EQ(exits, 0);
    page->ret = true;
    EXPECT_TRUE(pass->pressReturn());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(pass->isEditing());

    // a delegate with a single callback is asked only that
    auto only = std::make_shared<ReturnOnly>();
    name->setDelegate(only);
    // ReturnOnly has no answer for beginning or for changing characters, and a missing answer
    // counts as yes.
    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(name->insertText("abc"));
    name->pressReturn();
    EXPECT_EQ(only->returns, 1);
    // and a delegate that went away is no delegate
    only.reset();
    // The field is still editing, since it has no exit action. With the delegate gone there is
    // nobody to ask, and the letter goes in.
    EXPECT_TRUE(name->insertText("d"));
    EXPECT_EQ(name->text(), "abcd");
}

namespace {
// Lets every text in but a lone line break, and counts the changes that went through.
struct NotePage : TextViewShouldBeginEditing, TextViewShouldChangeText, TextViewDidChange {
    int changes = 0;
    bool textViewShouldBeginEditing(const std::shared_ptr<TextView>&) override { return true; }
    bool textViewShouldChangeText(const std::shared_ptr<TextView>&, TextRange, const std::string& s) override {
        return s != "\n";
    }
    void textViewDidChange(const std::shared_ptr<TextView>&) override { ++changes; }
};
}  // namespace

TEST(TextViewTest, EditsThroughItsDelegate) {
    auto page = std::make_shared<NotePage>();
    auto tv = make<TextView>(Rect(0, 0, 200, 100));
    tv->setDelegate(page);
    EXPECT_FALSE(tv->insertText("x"));  // not editing yet
    ASSERT_TRUE(tv->becomeFirstResponder());
    EXPECT_TRUE(tv->insertText("很好"));
    EXPECT_FALSE(tv->insertText("\n"));
    EXPECT_EQ(tv->text(), "很好");
    EXPECT_EQ(page->changes, 1);
    EXPECT_TRUE(tv->resignFirstResponder());
    // Not being editable outweighs the delegate, which would still say yes.
    tv->setEditable(false);
    EXPECT_FALSE(tv->becomeFirstResponder());
}

// The text screen reads a field as it is drawn: what runs past its box is cut there with "…",
// a secret as its dots, and a text that fits is listed whole.
TEST_F(TextFieldTest, TheScreenListsAFieldsTextAsFarAsItsBoxShowsIt) {
    const std::string longText = "太差了太差了太差了太差了太差了太差了太差了太差了太差了太差了";
    struct Case {
        const char* what;
        bool secure;
        std::string text, placeholder;
        std::string whole;  // what is listed when it all shows
        bool cut;
    };
    const std::vector<Case> cases = {
        {"fits", false, "太差了", "", "{太差了}", false},
        {"runs past its box", false, longText, "", "", true},
        {"a long placeholder", false, "", longText, "", true},
        {"a secret that fits", true, "abc", "", "{●●●}", false},
        {"a long secret", true, std::string(60, 'x'), "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = make<TextField>(Rect(10, 10, 200, 30));
        field->setSecureTextEntry(c.secure);
        field->setPlaceholder(c.placeholder);
        field->setText(c.text);
        const std::string line = field->screenLine();
        if (!c.cut) {
            EXPECT_EQ(line, c.whole);
            continue;
        }
        const std::string ell = "…";
        // The placeholder is listed only when the text is empty, and then stands in round brackets
        // inside the braces.
        const bool placeholder = c.text.empty();
        const std::string open = placeholder ? "{(" : "{", close = placeholder ? ")}" : "}";
        // Stops the test when the line has another form, since the sizes subtracted below could
        // then wrap round.
        ASSERT_TRUE(line.starts_with(open) && line.ends_with(ell + close)) << line;
        // Takes the marks off both ends, counting in bytes: "{(太差…)}" has 2 + 6 + 3 + 2 = 13, and
        // 13 - 2 - 2 - 3 = 6 leaves "太差".
        const std::string read = line.substr(open.size(), line.size() - open.size() - close.size() - ell.size());
        ASSERT_FALSE(read.empty()) << line;
        if (c.secure) {
            EXPECT_EQ(read.find('x'), std::string::npos) << line;
            EXPECT_TRUE(read.starts_with("●")) << line;
            // A dot is several bytes long, so the bytes are divided by its size to get the number
            // of dots, which must stay below the 60 letters.
            EXPECT_LT(read.size() / std::string("●").size(), c.text.size()) << line;
        } else {
            const std::string& words = placeholder ? c.placeholder : c.text;
            EXPECT_TRUE(words.starts_with(read)) << line;
            EXPECT_LT(read.size(), words.size()) << line;
        }
        // still found by its whole words
        if (!c.secure) {
            // The cut belongs to the drawing alone: a lookup still goes by the full text.
            EXPECT_TRUE(field->isCalled(placeholder ? c.placeholder : c.text, false));
        }
    }
}
