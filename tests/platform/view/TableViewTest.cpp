/*
 * Drives a table view through loading, scrolling, reloading, selecting and deleting, and checks
 * both what it shows and what it asks of its page. ListPage answers as data source and delegate
 * and keeps counts and logs, so a test can change its sections, act on the table and compare the
 * calls that came back. The table learns of new data through reloadData, reloadRows or deleteRows,
 * so the data must change before the call. MeasuringPage adds row heights that build cells while
 * the table is still asking for sizes.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/view/Animation.h"
#include "platform/view/GestureRecognizer.h"
#include "platform/view/TableView.h"

using namespace platform;

namespace {
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// A list page: one section of rows named by their number, cells reused under "Cell".
struct ListPage : TableViewDataSource, TableViewNumberOfSections, TableViewTitleForHeader, TableViewCommitEditingStyle,
                  TableViewCanEditRow, TableViewWillSelectRow, TableViewDidSelectRow, TableViewDidDeselectRow {
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<IndexPath> asked;  // cellForRow calls
    int made = 0;
    std::vector<std::string> log;
    std::optional<IndexPath> redirect;
    bool refuse = false;

    int numberOfSectionsInTableView(const std::shared_ptr<TableView>&) override { return int(sections.size()); }
    int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int s) override {
        return int(sections[size_t(s)].size());
    }
    std::string tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int s) override {
        // A single section gets an empty title and no header, so its row n starts at n * 44. With
        // two sections each header takes 22 points and moves the rows down.
        return sections.size() > 1 ? "S" + std::to_string(s) : "";
    }
    std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>& t, const IndexPath& ip) override {
        asked.push_back(ip);
        // The name asked for here must be the one given to new cells below, or none would be found
        // again and scrolling would build more and more.
        auto cell = t->dequeueReusableCell("Cell");
        if (!cell) {
            cell = std::make_shared<CountingCell>(TableViewCellStyle::Subtitle, "Cell");
            ++made;
        }
        // Set on both paths, since a cell from the queue was last used for another row.
        cell->textLabel()->setText(sections[size_t(ip.section)][size_t(ip.row)]);
        return cell;
    }
    bool tableViewCanEditRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override { return ip.row != 0; }
    void tableViewCommitEditingStyle(const std::shared_ptr<TableView>& t, TableViewCellEditingStyle, const IndexPath& ip) override {
        auto& rows = sections[size_t(ip.section)];
        // The row leaves the data before the table hears of it, so any count the table takes
        // during deleteRows is already the new one.
        rows.erase(rows.begin() + ip.row);
        t->deleteRows({ip});
    }
    std::optional<IndexPath> tableViewWillSelectRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        if (refuse) return std::nullopt;
        return redirect ? redirect : std::optional<IndexPath>(ip);
    }
    void tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        log.push_back("select" + ip.description());
    }
    void tableViewDidDeselectRow(const std::shared_ptr<TableView>&, const IndexPath& ip) override {
        log.push_back("deselect" + ip.description());
    }
};

// Row heights come from building the row's cell and measuring its text, as the notice and
// booking lists do.
struct MeasuringPage : ListPage, TableViewHeightForRow {
    double tableViewHeightForRow(const std::shared_ptr<TableView>& t, const IndexPath& ip) override {
        // Takes or builds a cell the table did not ask for, in the middle of its measuring. The
        // length is in bytes: "row 7" has 5 and gives 30 points, "row 10" has 6 and gives 40.
        auto cell = tableViewCellForRow(t, ip);
        return 30.0 + 10.0 * double(cell->textLabel()->text().size() % 5);
    }
};

std::vector<std::string> rowsOf(int n) {
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i) rows.push_back("row " + std::to_string(i));
    return rows;
}

std::vector<std::string> texts(const std::shared_ptr<TableView>& t) {
    std::vector<std::string> out;
    for (auto& c : t->visibleCells()) out.push_back(c->textLabel()->text());
    return out;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
        page = std::make_shared<ListPage>();
        page->sections = {rowsOf(20)};
        // 220 points hold exactly five rows of 44, so no row is cut at the lower edge.
        table = make<TableView>(Rect(0, 0, 320, 220), TableViewStyle::Plain);
        table->setDataSource(page);
    }
    void TearDown() override {
        Animator::shared().reset();
        RunLoop::main().reset();
    }
    // The fixture has to own the page: the table does not keep its data source alive, as the last
    // test shows.
    std::shared_ptr<ListPage> page;
    std::shared_ptr<TableView> table;
};
}  // namespace

TEST_F(TableTest, OnlyVisibleRowsGetCellsAndScrolledOutCellsAreReused) {
    table->reloadData();
    EXPECT_EQ(texts(table), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(table->contentSize().height, 20 * 44);
    EXPECT_EQ(page->made, 5);
    auto first = table->cellForRow({0, 0}), second = table->cellForRow({0, 1});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(table->cellForRow({0, 10}), nullptr);  // not in sight

    table->setContentOffset({0, 88});  // rows 2..6 in sight
    EXPECT_EQ(texts(table), (std::vector<std::string>{"row 2", "row 3", "row 4", "row 5", "row 6"}));
    EXPECT_EQ(page->made, 5);  // rows 5 and 6 took the cells of rows 0 and 1
    auto r5 = table->cellForRow({0, 5}), r6 = table->cellForRow({0, 6});
    // Which freed cell goes to which row is left open; it only matters that both are taken again.
    EXPECT_TRUE((r5 == first && r6 == second) || (r5 == second && r6 == first));
    EXPECT_EQ(std::static_pointer_cast<CountingCell>(first)->reuses, 1);
    EXPECT_EQ(r5->textLabel()->text(), "row 5");
    EXPECT_EQ(first->superview(), table);
    EXPECT_EQ(table->rectForRow({0, 5}), Rect(0, 220, 320, 44));

    // a tap finds the row under the finger, wherever the table is scrolled to
    auto root = make<View>(Rect(0, 0, 320, 480));
    root->addSubview(table);
    table->setDelegate(page);
    GestureRecognizer::deliverTap(root, {100, 10});  // content y 98: row 2
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
}

TEST_F(TableTest, ReloadRowsAsksOnlyForThoseRowsAndReloadDataForgetsTheSelection) {
    table->reloadData();
    table->selectRow(IndexPath{0, 1});
    page->asked.clear();
    page->sections[0][3] = "changed";
    auto kept = table->cellForRow({0, 0});
    table->reloadRows({{0, 3}, {0, 15}});  // row 15 is out of sight: nothing to ask
    EXPECT_EQ(page->asked, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_EQ(table->cellForRow({0, 3})->textLabel()->text(), "changed");
    EXPECT_EQ(table->cellForRow({0, 0}), kept);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());

    // Row 1 was selected and still exists among the two new rows, so the selection goes because of
    // the reload and not because its row is gone.
    page->sections[0] = rowsOf(2);
    table->reloadData();
    EXPECT_EQ(texts(table), (std::vector<std::string>{"row 0", "row 1"}));
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    for (auto& c : table->visibleCells()) EXPECT_FALSE(c->isSelected());

    // shrinking under a scrolled table pulls the offset back inside the content
    page->sections[0] = rowsOf(30);
    table->reloadData();
    // 30 rows make 1320 points, so the offset may go up to 1320 - 220 = 1100 and 800 stands. Three
    // rows make 132, less than the 220 in sight, which leaves 0 as the only offset.
    table->setContentOffset({0, 800});
    page->sections[0] = rowsOf(3);
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(TableTest, HeightCallbackThatBuildsCellsIsTolerated) {
    auto measuring = std::make_shared<MeasuringPage>();
    measuring->sections = {rowsOf(12)};
    table->setDataSource(measuring);
    table->setDelegate(measuring);
    table->reloadData();
    double expected = 0;
    for (auto& r : measuring->sections[0]) expected += 30.0 + 10.0 * double(r.size() % 5);
    // Rows 0 to 9 have 5 letters and 30 points, rows 10 and 11 have 6 letters and 40 points: 300 +
    // 80 = 380.
    EXPECT_EQ(table->contentSize().height, expected);
    auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    for (auto& ip : table->indexPathsForVisibleRows()) {
        auto c = table->cellForRow(ip);
        EXPECT_EQ(c->textLabel()->text(), measuring->sections[0][size_t(ip.row)]);
        EXPECT_EQ(c->frame(), table->rectForRow(ip));
        EXPECT_EQ(c->superview(), table);
    }
    // reloading again, and reloading a row, still work with the measuring cells around
    measuring->sections[0][0] = "a much longer first row";
    // The new text has 23 letters and 23 % 5 = 3, so the row grows from 30 to 60 points.
    // reloadRows has to measure it again and move the rows below, or row 1 would overlap it.
    table->reloadRows({{0, 0}});
    EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), "a much longer first row");
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 30.0 + 10.0 * double(std::string("a much longer first row").size() % 5));
    EXPECT_EQ(table->rectForRow({0, 1}).y(), table->rectForRow({0, 0}).maxY());
}

TEST_F(TableTest, SelectionGoesThroughWillSelectAndTellsTheDeselectedRow) {
    table->setDelegate(page);
    table->reloadData();
    EXPECT_EQ(table->tapRow({0, 1}), (IndexPath{0, 1}));
    EXPECT_EQ(table->tapRow({0, 3}), (IndexPath{0, 3}));
    // The old row is reported as deselected before the new one is reported as selected.
    EXPECT_EQ(page->log, (std::vector<std::string>{"select[0,1]", "deselect[0,1]", "select[0,3]"}));
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRow({0, 3})->isSelected());

    page->redirect = IndexPath{0, 0};
    table->tapRow({0, 2});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    page->redirect.reset();
    page->refuse = true;
    page->log.clear();
    // A refused tap gives no path back, reports nothing and leaves the earlier selection in place.
    EXPECT_EQ(table->tapRow({0, 4}), std::nullopt);
    EXPECT_TRUE(page->log.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));

    table->deselectRow({0, 0}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(table->cellForRow({0, 0})->isSelected());
    EXPECT_EQ(table->tapRow({0, 99}), std::nullopt);  // no such row
}

TEST_F(TableTest, SectionsHeadersDeletionAndScrollToRow) {
    // No delegate is set here: the titles, the question whether a row can be edited and the
    // deletion all go through the data source.
    page->sections = {rowsOf(2), rowsOf(3)};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    // Section 0 is a 22-point header and two rows, 110 points in all. The second header takes 110
    // to 132, and its first row starts there.
    EXPECT_EQ(table->rectForHeaderInSection(1).y(), 22 + 2 * 44);
    EXPECT_EQ(table->rectForRow({1, 0}).y(), 22 + 2 * 44 + 22);
    auto header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->dumpText(), "S1");

    EXPECT_FALSE(table->swipeToDelete({1, 0}));  // the page says row 0 cannot be edited
    // A full round: the page allows the edit, erases the row from its data and calls deleteRows,
    // after which the table counts two.
    EXPECT_TRUE(table->swipeToDelete({1, 2}));
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);

    page->sections = {rowsOf(50)};
    table->reloadData();
    table->scrollToRow({0, 30}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 30 * 44);
    EXPECT_NE(table->cellForRow({0, 30}), nullptr);
    // Row 49 starts at 2156, but the content is 2200 high, so the offset ends at 2200 - 220 =
    // 1980.
    table->scrollToRow({0, 49}, TableViewScrollPosition::Top, false);  // no further than the end
    EXPECT_EQ(table->contentOffset().y, 50 * 44 - 220);
}

TEST_F(TableTest, ATableWithoutADataSourceOrCellsStaysEmptyAndSafe) {
    auto empty = make<TableView>(Rect(0, 0, 320, 200), TableViewStyle::Grouped);
    empty->reloadData();
    EXPECT_TRUE(empty->visibleCells().empty());
    EXPECT_EQ(empty->numberOfSections(), 0);
    EXPECT_EQ(empty->tapRow({0, 0}), std::nullopt);

    // Gives no number of sections, yet its two rows show: the table takes one section when the
    // source does not say.
    struct NoCells : TableViewDataSource {
        int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) override { return 2; }
        std::shared_ptr<TableViewCell> tableViewCellForRow(const std::shared_ptr<TableView>&, const IndexPath&) override {
            return nullptr;
        }
    };
    auto none = std::make_shared<NoCells>();
    empty->setDataSource(none);
    // A null cell does not drop the row, as the table still has a cell for each of the two. They
    // are there without a call to reloadData.
    EXPECT_EQ(empty->visibleCells().size(), 2u);

    // a data source that went away is an empty table
    none.reset();
    empty->reloadData();
    EXPECT_TRUE(empty->visibleCells().empty());
}
