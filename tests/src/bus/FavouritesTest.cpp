// The favourites tab with more favourites than the screen holds, on both screen heights, and
// deletions that the disk refuses.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "app/AppDelegate.h"
#include "bus/GpsCarViewController.h"
#include "bus/LineSearchViewController.h"
#include "bus/MainBusViewController.h"
#include "bus/ScData.h"
#include "bus/ShoucangController.h"
#include "platform/core/AppHome.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Bindings.h"
#include "platform/view/NavigationController.h"
#include "shell/MainViewController.h"
#include "standin/StandinServer.h"
#include "tests/harness/AppTest.h"
#include "tests/harness/Reach.h"

namespace qy {
namespace {

using namespace platform;

// Drives the favourites tab as a user would: favourites are stored, the app is launched, the tab
// is opened by taps, and rows are deleted through their button and the alert. Outcomes are
// compared in the table, in the controller's own list and in a freshly made ScData. Saves pass
// through the shared SaveQueue, so a test flushes or waits for quiet before it compares stored
// lists. The device profile and the stored favourites have to be set before the tab is opened,
// because opening it launches the app. A failure hook on FileIO plays the full or slow disk.
Value line(int n) {
    return Value::dictionary(
        {{"runPathName", "线路" + std::to_string(n)}, {"runPathId", std::to_string(n)}, {"flag", "1"}});
}

class FavouritesTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A binding fault raised anywhere during a test fails that test, even when the screen
        // still looks right.
        setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
    }
    void TearDown() override {
        // Comes before the wait: a test that stopped early at an ASSERT leaves its hook installed,
        // and writes still pending would meet it while the app settles.
        FileIO::setFailureHook(nullptr);
        waitForQuiet();
        standin::installBus(standin());  // a test may answer for a bus action
        // Removed after the wait, so faults raised while the last work drains are still reported.
        setBindingFaultHandler({});
        AppTest::TearDown();
    }
    // Starts from the current profile, so the fields not named here keep their values.
    static void device(double height, const std::string& system) {
        auto d = DeviceProfile::current();
        d.screenHeight = height;
        d.systemVersion = system;
        DeviceProfile::setCurrent(d);
    }
    // Stores 线路1 to 线路n, then the stations in the order given. The per-item results are ignored
    // because the flush at the end vouches for all of them. An ASSERT failing here leaves only
    // this helper, not the test that called it.
    static void store(int lines, const std::vector<std::string>& stations = {}) {
        ScData s;
        for (int i = 1; i <= lines; ++i) s.addLine(line(i), [](bool) {});
        for (const auto& name : stations) s.addStation(Value(name), [](bool) {});
        ASSERT_TRUE(SaveQueue::shared().flush());
    }
    std::shared_ptr<NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    // The bus tile, then the favourites tab.
    std::shared_ptr<ShoucangController> openFavourites() {
        launch();
        auto home = std::dynamic_pointer_cast<MainViewController>(nav()->viewControllers().front());
        home->openTile(0);
        driver().advance(1.0);
        waitForQuiet();
        auto bar = std::dynamic_pointer_cast<MainBusViewController>(nav()->topViewController());
        // A null result lets the caller's ASSERT print the screen instead of crashing on a missing
        // page.
        if (!bar || !driver().tapTab("收藏")) return nullptr;
        driver().advance(0.5);
        return std::dynamic_pointer_cast<ShoucangController>(bar->selectedViewController());
    }
    // A person tapping the row's delete button and confirming.
    bool deleteRow(const std::shared_ptr<TableView>& table, int row) {
        auto cell = table->cellForRow(IndexPath{0, row});
        if (!cell) return false;
        std::shared_ptr<View> button;
        // The button is known by its text and looked for among the cell's direct subviews only.
        for (auto& v : cell->subviews())
            if (Driver::textOf(*v) == "删除") button = v;
        if (!button || !driver().tap(button)) return false;
        if (!driver().tapAlertButton("确认")) return false;
        // Waits for the write to be answered. True means the taps went through and the app came to
        // rest, not that the row is gone: a refused deletion returns true as well.
        return waitForQuiet();
    }
    static std::vector<std::string> names(const Value& list) {
        std::vector<std::string> out;
        // Lines are dictionaries and stations plain strings, so one helper serves both lists.
        for (const auto& v : list.items()) out.push_back(v.isDict() ? v["runPathName"].stringValue() : v.stringValue());
        return out;
    }
};

struct ListCase {
    double height;
    const char* system;
    int lines;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListCase.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.lines << " lines on 320x" << c.height << ", system " << c.system; }

class LongFavouritesTest : public FavouritesTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(LongFavouritesTest, DragsOnTheListBringTheLastRowWholeIntoSightToOpenAndDelete) {
    const ListCase s = GetParam();
    device(s.height, s.system);
    store(s.lines);
    auto fav = openFavourites();
    ASSERT_TRUE(fav) << screen();
    auto table = fav->table1();
    ASSERT_EQ(table->numberOfRowsInSection(0), s.lines);
    // the list fills the tab's area, not more: nothing of it lies under the tab bar
    const Rect area = testing::contentArea(driver());
    // Converted out of the table's own coordinates so that it can be compared with the content
    // area.
    const Rect shown = table->convertRectToView(table->bounds(), nullptr);
    // The two checks together pin the list's bottom edge to within half a point of the area's.
    EXPECT_LE(shown.maxY(), area.maxY() + 0.5) << "the list runs under the tab bar";
    EXPECT_GE(shown.maxY(), area.maxY() - 0.5) << "the list stops short of the tab bar";

    ASSERT_TRUE(testing::dragToLastRow(driver(), table)) << screen();
    const std::string last = "线路" + std::to_string(s.lines);
    EXPECT_NE(screen().find(last), std::string::npos) << screen();

    // the last row deletes (its button is reached by a finger)
    ASSERT_TRUE(deleteRow(table, s.lines - 1)) << screen();
    ASSERT_EQ(table->numberOfRowsInSection(0), s.lines - 1);
    EXPECT_EQ(ScData().linelist().count(), size_t(s.lines - 1));

    // and the one now last opens
    ASSERT_TRUE(testing::dragToLastRow(driver(), table)) << screen();
    // With 15 lines at the start, 14 remain, so the last row is now 13 and holds 线路14, the name
    // expected of the opened page.
    auto cell = table->cellForRow(IndexPath{0, s.lines - 2});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().tap(cell)) << screen();
    driver().advance(1.0);
    auto page = std::dynamic_pointer_cast<GpsCarViewController>(nav()->topViewController());
    ASSERT_TRUE(page) << screen();
    EXPECT_EQ(page->runPath()["runPathName"].stringValue(), "线路" + std::to_string(s.lines - 1));
    waitForQuiet();
}

INSTANTIATE_TEST_SUITE_P(Screens, LongFavouritesTest,
                         ::testing::Values(ListCase{480, "7.1", 15}, ListCase{568, "7.1", 15}, ListCase{480, "6.1", 30},
                                           ListCase{568, "6.1", 30}),
                         [](const auto& info) {
                             // googletest allows only letters, digits and underscores here, hence
                             // the cast that drops the decimal point: 480 with 15 lines gives
                             // 480_15_lines. Height and line count together must stay unique among
                             // the cases.
                             return std::to_string(int(info.param.height)) + "_" + std::to_string(info.param.lines) +
                                    "_lines";
                         });

TEST_F(FavouritesTest, ADeletionTheDiskRefusesIsToldAndTheRowStaysAndComesToNothingLater) {
    store(3, {"南站", "火车站"});
    auto fav = openFavourites();
    ASSERT_TRUE(fav) << screen();
    // a full disk: every write fails
    FileIO::setFailureHook([](FileIO::Step step, const std::string&) { return step == FileIO::Step::Write; });

    // Row 1 is 线路2. The taps succeed; the refusal shows in the toast and in the unchanged lists.
    ASSERT_TRUE(deleteRow(fav->table1(), 1));
    EXPECT_EQ(toast(), "删除线路失败");
    EXPECT_EQ(names(fav->scdata().linelist()), (std::vector<std::string>{"线路1", "线路2", "线路3"}));
    EXPECT_EQ(fav->table1()->numberOfRowsInSection(0), 3);
    EXPECT_NE(screen().find("线路2"), std::string::npos) << screen();

    ASSERT_TRUE(driver().tap("站点收藏"));
    driver().advance(0.5);
    // Stations have their own table and message, so the refusal is tried on them separately.
    ASSERT_TRUE(deleteRow(fav->tab2(), 0));
    EXPECT_EQ(toast(), "删除站点失败");
    EXPECT_EQ(fav->tab2()->numberOfRowsInSection(0), 2);

    // the tab shown again lists the same; leaving it writes nothing behind the person's back
    ASSERT_TRUE(driver().tapTab("查询"));
    ASSERT_TRUE(driver().tapTab("收藏"));
    driver().advance(0.5);
    EXPECT_EQ(fav->table1()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(fav->tab2()->numberOfRowsInSection(0), 2);

    // space again: what the app writes at its end does not take away a row left on screen
    FileIO::setFailureHook(nullptr);
    // Had a refused deletion stayed queued, this flush would now store it and 线路2 or 南站 would be
    // missing below.
    EXPECT_TRUE(SaveQueue::shared().flush());
    EXPECT_EQ(names(ScData().linelist()), (std::vector<std::string>{"线路1", "线路2", "线路3"}));
    EXPECT_EQ(names(ScData().stationlist()), (std::vector<std::string>{"南站", "火车站"}));

    // and a deletion the disk takes removes the row
    ASSERT_TRUE(driver().tap("线路收藏"));
    driver().advance(0.5);
    // The same row as the refused attempt, so an earlier failure must not block a later try.
    ASSERT_TRUE(deleteRow(fav->table1(), 1));
    EXPECT_EQ(names(fav->scdata().linelist()), (std::vector<std::string>{"线路1", "线路3"}));
    EXPECT_EQ(names(ScData().linelist()), (std::vector<std::string>{"线路1", "线路3"}));
}

// The tab shown again while the deletion waits for the disk lists what is being stored; when
// the disk then refuses it, the row comes back there too, as the file still holds it.
TEST_F(FavouritesTest, ADeletionRefusedAfterTheTabWasShownAgainComesBackOnIt) {
    store(3);
    auto fav = openFavourites();
    ASSERT_TRUE(fav) << screen();
    // the write waits until let go, then the disk refuses it
    std::promise<void> letGo;
    // The hook is a copyable callable, which a plain future cannot be part of; a shared one can.
    // It also stays ready after release, so later writes pass the wait at once.
    std::shared_future<void> goes = letGo.get_future().share();
    // Set by the thread that writes and read by the test, hence atomic.
    std::atomic<bool> writing{false};
    FileIO::setFailureHook([goes, &writing](FileIO::Step step, const std::string&) {
        if (step != FileIO::Step::Write) return false;
        // Set before the wait, so the test learns that a write has reached the disk step and is
        // being held.
        writing = true;
        goes.wait();
        return true;
    });
    // Frees the held write at most once, since setting a promise twice throws. The destructor
    // covers a test that leaves early at an ASSERT: without it the write would stay blocked while
    // TearDown waits for quiet.
    struct LetGo {
        std::promise<void>& p;
        bool done = false;
        void operator()() { if (!done) { done = true; p.set_value(); } }
        ~LetGo() { (*this)(); }
    } release{letGo};

    // The taps are spelled out because deleteRow ends by waiting for quiet, which cannot come
    // while the write is held.
    auto cell = fav->table1()->cellForRow(IndexPath{0, 1});
    ASSERT_TRUE(cell);
    std::shared_ptr<View> button;
    for (auto& v : cell->subviews())
        if (Driver::textOf(*v) == "删除") button = v;
    ASSERT_TRUE(button && driver().tap(button));
    ASSERT_TRUE(driver().tapAlertButton("确认"));
    // The tab must be switched while the write is under way, not before it starts.
    ASSERT_TRUE(waitFor([&] { return writing.load(); }));

    ASSERT_TRUE(driver().tapTab("查询"));
    ASSERT_TRUE(driver().tapTab("收藏"));
    driver().advance(0.5);
    release();
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(toast(), "删除线路失败");
    EXPECT_EQ(names(fav->scdata().linelist()), (std::vector<std::string>{"线路1", "线路2", "线路3"}));
    EXPECT_EQ(fav->table1()->numberOfRowsInSection(0), 3);
    EXPECT_NE(screen().find("线路2"), std::string::npos) << screen();

    FileIO::setFailureHook(nullptr);
    EXPECT_TRUE(SaveQueue::shared().flush());
    EXPECT_EQ(names(ScData().linelist()), (std::vector<std::string>{"线路1", "线路2", "线路3"}));
}

TEST_F(FavouritesTest, ThirtyLinesThroughAFavouriteStationAreReachedByDrags) {
    // Answers with 30 lines for any station and echoes the requested name as curName. TearDown
    // puts the usual action back.
    standin().addAction("bus", "stationsRPByName", [](const standin::Request& r) {
        auto lines = Value::array();
        for (int i = 1; i <= 30; ++i)
            lines.append(Value::dictionary({{"runPathName", std::to_string(i) + "路"}, {"runPathId", std::to_string(i)},
                                            {"startName", "火车站"}, {"endName", "晴屿大学"},
                                            {"curName", r.field("name")}, {"busStationId", "s1"}, {"flag", "1"}}));
        return Value::dictionary({{"lines", lines}});
    });
    store(0, {"南站"});
    auto fav = openFavourites();
    ASSERT_TRUE(fav) << screen();
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        // Changes the height of the running app, so both screens are tried within one launch.
        testing::useScreenHeight(driver(), height);
        ASSERT_TRUE(driver().tap("站点收藏"));
        driver().advance(0.5);
        ASSERT_TRUE(driver().tapRow(fav->tab2(), 0, 0));
        driver().advance(1.0);
        ASSERT_TRUE(waitForQuiet());
        auto lines = std::dynamic_pointer_cast<LineSearchViewController>(nav()->topViewController());
        // The count also proves that the reply has arrived before the dragging starts.
        ASSERT_TRUE(lines && lines->byStationResult().count() == 30) << screen();
        auto table = driver().findOf<TableView>();
        ASSERT_TRUE(table);
        EXPECT_TRUE(testing::dragToLastRow(driver(), table)) << screen();
        // Back to the favourites, where the next height begins.
        ASSERT_TRUE(driver().goBack());
        driver().advance(1.0);
    }
}

TEST_F(FavouritesTest, TwoDeletionsInARowBothStand) {
    store(4);
    auto fav = openFavourites();
    ASSERT_TRUE(fav) << screen();
    // the second is answered before the first is written: it starts from the first
    fav->deleteLine(line(1));
    // Calls the controller directly, without the alert, so that nothing lets the first write
    // finish in between. Starting from the stored four lines instead would bring 线路1 back and
    // leave 1, 2 and 4.
    fav->deleteLine(line(3));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(names(fav->scdata().linelist()), (std::vector<std::string>{"线路2", "线路4"}));
    EXPECT_EQ(names(ScData().linelist()), (std::vector<std::string>{"线路2", "线路4"}));
    // A successful deletion is silent, so any text here would be a failure message.
    EXPECT_EQ(toast(), "");
}

}  // namespace
}  // namespace qy
