// The platform's text field with suggestions: asked off the main loop after a pause, the
// answer ordered, cut to three rows and marked in bold on the way back, stale answers
// dropped, rows chosen by a person. Also run under ThreadSanitizer (scripts/build tsan).

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/RunLoop.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Driver.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Screen.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/Window.h"

using namespace platform;

namespace {

// A supplier with a fixed answer per term; it can hold a term's answer back until released.
class TableSupplier : public AutocompleteDataSource {
public:
    std::map<std::string, std::vector<std::string>> answers;

    void autoCompleteTextFieldPossibleCompletions(const AutocompleteTextField*, const std::string& text,
                                                  const std::function<void(AutocompleteSuggestions)>& handler) override {
        {
            std::unique_lock lock(m_mutex);
            m_asked.push_back(text);
            m_offMain = m_offMain && std::this_thread::get_id() != m_mainThread;
            m_wake.wait(lock, [&] { return text != m_held || m_released; });
        }
        AutocompleteSuggestions out;
        auto it = answers.find(text);
        if (it != answers.end())
            for (const auto& s : it->second) out.push_back({s, nullptr});
        handler(std::move(out));
    }
    void hold(std::string term) {
        std::lock_guard lock(m_mutex);
        m_held = std::move(term);
        m_released = false;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    bool onlyOffMain() {
        std::lock_guard lock(m_mutex);
        return m_offMain;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_asked;
    std::optional<std::string> m_held;  // the term whose answer waits for release()
    bool m_released = false;
    bool m_offMain = true;
    const std::thread::id m_mainThread = std::this_thread::get_id();
};

struct Chooser : AutocompleteDidSelect {
    std::vector<std::string> chosen;
    void autoCompleteTextFieldDidSelect(const std::shared_ptr<AutocompleteTextField>&, const std::string& text,
                                        const std::shared_ptr<const AutocompletionObject>& object,
                                        const IndexPath& indexPath) override {
        chosen.push_back(text + "@" + std::to_string(indexPath.row) + (object ? "+object" : ""));
    }
};

struct City : AutocompletionObject {
    std::string name;
    explicit City(std::string n) : name(std::move(n)) {}
    std::string autocompleteString() const override { return name; }
};

struct TaggedCell : TableViewCell {
    std::string className() const override { return "AutocompleteTestCell"; }
};
[[maybe_unused]] const bool kCellRegistered = ClassRegistry::shared().registerView(
    "AutocompleteTestCell", [] { return std::static_pointer_cast<View>(std::make_shared<TaggedCell>()); });

class AutocompleteFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
        window = make<Window>(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        page = make<View>(Rect(0, 0, 320, 480));
        window->addSubview(page);
        field = make<AutocompleteTextField>(Rect(10, 40, 300, 30));
        field->setPlaceholder("线路");
        page->addSubview(field);
        supplier = std::make_shared<TableSupplier>();
        field->setAutoCompleteDataSource(supplier);
        chooser = std::make_shared<Chooser>();
        field->setAutoCompleteDelegate(chooser);
    }
    void TearDown() override {
        supplier->release();
        field.reset();
        Window::resetKeyWindow();
        RunLoop::main().reset();
    }
    // Lets the pause pass and the queue answer, then runs the answer on the main loop.
    void settle() {
        RunLoop::main().advance(field->autoCompleteFetchDelay() + 0.01);
        field->waitForFetchQueue();
        RunLoop::main().runUntil([] { return AutocompleteTextField::fetchesInFlight() == 0; }, 5.0);
        RunLoop::main().runUntilIdle();
    }
    std::vector<std::string> shownRows() {
        std::vector<std::string> out;
        if (!field->isAutoCompleteTableShown()) return out;
        auto table = field->autoCompleteTable();
        table->layoutIfNeeded();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r)
            if (auto cell = table->cellForRow(IndexPath{0, r})) out.push_back(cell->textLabel()->text());
        return out;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> page;
    std::shared_ptr<AutocompleteTextField> field;
    std::shared_ptr<TableSupplier> supplier;
    std::shared_ptr<Chooser> chooser;
    Driver driver;
};

TEST_F(AutocompleteFieldTest, AsksOffTheMainLoopAfterAPauseAndShowsTheClosestThreeInBold) {
    supplier->answers[""] = {};
    supplier->answers["k1"] = {"K18路", "K1路", "夜K1", "K1", "K100路"};
    ASSERT_TRUE(driver.typeText(field, "k1"));
    // focusing asked once for the empty text; the keystrokes wait for the pause
    field->waitForFetchQueue();
    EXPECT_EQ(supplier->asked(), std::vector<std::string>{""});
    settle();
    EXPECT_EQ(supplier->asked(), (std::vector<std::string>{"", "k1"}));
    EXPECT_TRUE(supplier->onlyOffMain());

    // exact match first; then the one-character-off rows in the supplier's order
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"K1", "K1路", "夜K1"}));
    const auto& rows = field->autoCompleteRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].bold, (std::vector<TextSpan>{{0, 2}}));
    EXPECT_EQ(rows[2].bold, (std::vector<TextSpan>{{3, 2}}));  // after the three bytes of 夜
    auto cell = field->autoCompleteTable()->cellForRow(IndexPath{0, 2});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->boldRuns(), rows[2].bold);

    // the table lies under the field, one row per suggestion
    EXPECT_EQ(field->autoCompleteTable()->frame(), Rect(10, 70, 300, 3 * field->autoCompleteRowHeight()));
}

// Low on the screen the rows under the field would lie under the keyboard and its bar: they
// stand over the field instead, whole rows inside what clips them, and a finger reaches them.
TEST_F(AutocompleteFieldTest, SuggestionsStandWhereTheyAreSeenAboveTheKeyboard) {
    struct Case {
        const char* what;
        double roomAbove;   // between the clipping holder's top and the field
        double tableHeight; // as many whole rows as are seen
    } cases[] = {{"all three fit over the field", 200, 120}, {"two whole rows fit over it", 100, 80}};
    supplier->answers[""] = {};
    supplier->answers["站"] = {"南站", "火车站", "北站"};
    field->setInputAccessoryView(make<View>(Rect(0, 0, 320, 44)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // the field 20 points above the keyboard's bar, in a holder that clips `roomAbove` over it
        const double keyboardTop = Screen::main().bounds().height() - Keyboard::kHeight - 44;
        const double fieldY = keyboardTop - 20 - 30;
        auto holder = make<View>(Rect(0, fieldY - c.roomAbove, 320, c.roomAbove + 50));
        holder->setClipsToBounds(true);
        page->addSubview(holder);
        holder->addSubview(field);
        field->setFrame(Rect(10, c.roomAbove, 300, 30));
        ASSERT_TRUE(driver.replaceText(field, "站"));
        settle();
        ASSERT_TRUE(field->isAutoCompleteTableShown());
        ASSERT_EQ(Keyboard::top(), keyboardTop);
        EXPECT_EQ(field->autoCompleteTable()->frame(), Rect(10, c.roomAbove - c.tableHeight, 300, c.tableHeight));
        // the rows seen are tapped where they stand; the rest come into view by a drag on them
        const int last = 2;
        ASSERT_EQ(field->autoCompleteRows().size(), 3u);
        const std::string lastText = field->autoCompleteRows()[last].text;
        if (c.tableHeight < 3 * field->autoCompleteRowHeight()) {
            EXPECT_FALSE(driver.tapSuggestion(last));
            EXPECT_EQ(driver.takeWhyNot(), "is not in view");
            ASSERT_TRUE(driver.pan(field->autoCompleteTable()->cellForRow(IndexPath{0, 1}), Point{0, -100}));
            driver.advance(1.0);
        }
        ASSERT_TRUE(driver.tapSuggestion(last)) << driver.takeWhyNot();
        EXPECT_EQ(field->text(), lastText);
        field->resignFirstResponder();
        holder->removeFromSuperview();
    }
}

TEST_F(AutocompleteFieldTest, TypingFastAsksOnceForTheLastText) {
    ASSERT_TRUE(field->becomeFirstResponder());
    for (const char* key : {"1", "2", "3"}) {
        field->insertText(key);
        RunLoop::main().advance(field->autoCompleteFetchDelay() / 2);
    }
    settle();
    EXPECT_EQ(supplier->asked(), (std::vector<std::string>{"", "123"}));
}

TEST_F(AutocompleteFieldTest, AnAnswerForAnOlderTextIsDropped) {
    supplier->answers["1"] = {"1路"};
    supplier->answers["12"] = {"12路"};
    ASSERT_TRUE(field->becomeFirstResponder());
    supplier->hold("1");
    field->insertText("1");
    RunLoop::main().advance(field->autoCompleteFetchDelay() + 0.01);  // the ask for "1" is out and held
    field->insertText("2");                                            // its pause has not passed yet
    supplier->release();
    field->waitForFetchQueue();
    RunLoop::main().runUntil([] { return AutocompleteTextField::fetchesInFlight() == 0; }, 5.0);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(field->isAutoCompleteTableShown()) << "the rows for 1 are shown under 12";

    settle();
    EXPECT_EQ(shownRows(), std::vector<std::string>{"12路"});
}

TEST_F(AutocompleteFieldTest, LeavingTheFieldClosesTheTableAndDropsTheAnswerOnItsWay) {
    supplier->answers["2"] = {"2路"};
    ASSERT_TRUE(driver.typeText(field, "2"));
    settle();
    ASSERT_TRUE(field->isAutoCompleteTableShown());
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isAutoCompleteTableShown());
    EXPECT_FALSE(field->autoCompleteTable()->superview());

    // focus again: the ask for "2" starts at once; leave before it comes back
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(field->resignFirstResponder());
    settle();
    EXPECT_FALSE(field->isAutoCompleteTableShown());
}

TEST_F(AutocompleteFieldTest, ChoosingARowFillsTheFieldClosesTheTableAndTellsTheDelegate) {
    struct Objects : AutocompleteDataSource {
        void autoCompleteTextFieldPossibleCompletions(const AutocompleteTextField*, const std::string& text,
                                                      const std::function<void(AutocompleteSuggestions)>& handler) override {
            if (text.empty()) return handler({});
            handler({{"", std::make_shared<City>("南站")}, {"", std::make_shared<City>("南门")}});
        }
    };
    field->setAutoCompleteDataSource(std::make_shared<Objects>());
    field->registerCellClass("AutocompleteTestCell", "CustomCellId");
    field->setAutoCompleteRowHeight(30);
    field->setAutoCompleteTableCellBackgroundColor(Color::rgba(1, 1, 0.9));
    int edits = 0;
    field->addTarget(std::shared_ptr<void>(), [&](const std::shared_ptr<Control>&) { ++edits; }, EditingChanged);

    ASSERT_TRUE(driver.typeText(field, "南"));
    settle();
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"南站", "南门"}));
    auto cell = field->autoCompleteTable()->cellForRow(IndexPath{0, 1});
    ASSERT_TRUE(std::dynamic_pointer_cast<TaggedCell>(cell));
    EXPECT_EQ(cell->reuseIdentifier(), "CustomCellId");
    EXPECT_EQ(cell->frame().height(), 30);
    EXPECT_EQ(cell->backgroundColor(), Color::rgba(1, 1, 0.9));

    // a person picks the second row among the page's other tables
    auto results = make<TableView>(Rect(0, 200, 320, 200), TableViewStyle::Plain);
    page->addSubview(results);
    const int editsBefore = edits;
    ASSERT_TRUE(driver.tapSuggestion(1));
    EXPECT_EQ(field->text(), "南门");
    EXPECT_FALSE(field->isAutoCompleteTableShown());
    EXPECT_EQ(chooser->chosen, std::vector<std::string>{"南门@1+object"});
    EXPECT_EQ(edits, editsBefore);  // choosing is not typing: no change event, no new ask
    settle();
    EXPECT_FALSE(field->isAutoCompleteTableShown());
    EXPECT_FALSE(driver.tapSuggestion(0));
}

TEST_F(AutocompleteFieldTest, RowCommandCountsThePageTableNotTheSuggestions) {
    struct Results : TableViewDataSource, TableViewDidSelectRow {
        int tapped = -1;
        int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 2; }
        std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>&, const IndexPath&) override {
            return std::make_shared<TableViewCell>();
        }
        void tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override { tapped = ip.row; }
    };
    auto results = std::make_shared<Results>();
    auto table = make<TableView>(Rect(0, 200, 320, 200), TableViewStyle::Plain);
    table->setDataSource(results);
    table->setDelegate(results);
    page->addSubview(table);
    supplier->answers["5"] = {"5路", "15路"};
    ASSERT_TRUE(driver.typeText(field, "5"));
    settle();
    ASSERT_TRUE(field->isAutoCompleteTableShown());
    ASSERT_TRUE(driver.tapRow(0, 1));
    EXPECT_EQ(results->tapped, 1);
    EXPECT_EQ(field->text(), "5");
}

TEST_F(AutocompleteFieldTest, AFieldGoneBeforeItsAnswerIsLeftAlone) {
    supplier->hold("");
    ASSERT_TRUE(field->becomeFirstResponder());
    std::thread later([s = supplier] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s->release();
    });
    field->removeFromSuperview();
    field.reset();  // waits for the ask in hand
    later.join();
    RunLoop::main().runUntil([] { return AutocompleteTextField::fetchesInFlight() == 0; }, 5.0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(AutocompleteTextField::fetchesInFlight(), 0);
}

TEST(LabelBoldRuns, ABoldRunWidensTheTextAndPlainTextClearsIt) {
    Label label;
    label.setFont(Font::system(14));
    label.setAttributedText("K1路", {{0, 2}});
    const double plain = TextMetrics::measure("K1路", Font::system(14), {0, 0}).width;
    const double bold = TextMetrics::layout("K1路", Font::system(14), {0, 0}, LineBreakMode::Clip, 1,
                                            TextAlignment::Left, label.boldRuns())
                            .size.width;
    EXPECT_GT(bold, plain);
    // a run past the text is clipped, not read
    EXPECT_GT(TextMetrics::layout("K1", Font::system(14), {0, 0}, LineBreakMode::Clip, 1, TextAlignment::Left,
                                  {{1, 40}, {90, 3}})
                  .size.width,
              0);
    label.setText("K1路");
    EXPECT_TRUE(label.boldRuns().empty());
}

}  // namespace
