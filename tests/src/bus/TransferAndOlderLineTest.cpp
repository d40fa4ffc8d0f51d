// Transfer plans and the older line page against the stand-in.

#include <gtest/gtest.h>

#include "BusFixture.h"
#include "bus/FanganViewController.h"
#include "bus/GpsCarViewController.h"
#include "bus/GpsViewController.h"
#include "net/DataCacheManager.h"
#include "platform/geometry/TextMetrics.h"
#include "platform/view/Button.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"

namespace qy::bustest {
namespace {

using namespace platform;
using standin::Fault;
using standin::Reply;

class TransferAndOlderLineTest : public BusPageTest {
protected:
    void TearDown() override {
        standin::installCommon(standin());  // a test may have replaced an action
        BusPageTest::TearDown();
    }
    std::shared_ptr<FanganViewController> plans(const std::string& start, const std::string& end) {
        auto page = FanganViewController::initWithName("FanganViewController", nullptr, start, end);
        push(page);
        return page;
    }
    // The line is loaded only after the push, and the page is returned while its replies may still
    // be on their way, so callers wait before reading it.
    std::shared_ptr<GpsViewController> older(const Value& line) {
        auto page = std::make_shared<GpsViewController>();
        push(page);
        page->loadRunPath(line);
        return page;
    }
    // Asks the page for a newly filled cell instead of looking one up on screen; the result is
    // null when the cell is of another class, so tests check it before use.
    static std::shared_ptr<WpfCell> row(const std::shared_ptr<FanganViewController>& page, int i) {
        return std::dynamic_pointer_cast<WpfCell>(page->tableViewCellForRow(page->tableview(), IndexPath{0, i}));
    }
};

TEST_F(TransferAndOlderLineTest, PlansAreListedDirectAndWithATransfer) {
    auto page = plans("火车站", "晴屿大学");
    ASSERT_TRUE(waitFor([&] { return page->ssStations().count() == 2; }));
    EXPECT_EQ(page->title(), "换乘方案");
    EXPECT_EQ(page->label()->text(), "从\"火车站\"到\"晴屿大学\"共有2种换乘方案");
    EXPECT_FALSE(busyShown());
    auto direct = row(page, 0), transfer = row(page, 1);
    ASSERT_TRUE(direct && transfer);
    EXPECT_EQ(direct->xuhao()->text(), "1");
    EXPECT_EQ(direct->fangan()->text(), "火车站->晴屿大学");
    EXPECT_EQ(direct->linea()->text(), "乘1路（9站）到");
    // A plan without a change fills the same labels as one with a change: the station label says
    // so in words and the second line shows a dash.
    EXPECT_EQ(direct->mstation()->text(), "直达");
    EXPECT_EQ(direct->lineb()->text(), "-");
    EXPECT_EQ(transfer->xuhao()->text(), "2");
    EXPECT_EQ(transfer->fangan()->text(), "火车站->南站->晴屿大学");
    EXPECT_EQ(transfer->linea()->text(), "乘3路（5站）到");
    EXPECT_EQ(transfer->mstation()->text(), "换乘站：南站");
    EXPECT_EQ(transfer->lineb()->text(), "乘18路（4站）到");
    EXPECT_EQ(transfer->endstation()->text(), "晴屿大学");
    EXPECT_EQ(page->tableViewHeightForRow(page->tableview(), IndexPath{0, 0}), 228);
    // The ask's address has three slashes before the action.
    ASSERT_EQ(standin().requestsFor("common/transfer").size(), 1u);
    // Indexing the request is possible because the ASSERT before it ends the test unless exactly
    // one was sent.
    EXPECT_NE(standin().requestsFor("common/transfer")[0].path.find("KovaltWebService///common/transfer"), std::string::npos);

    // Asked again on a new page: answered from the reply cache.
    auto again = plans("火车站", "晴屿大学");
    // Read with no wait, so the held reply has to fill the page by the time the push returns; the
    // request count below staying at 1 shows that nothing was sent.
    EXPECT_EQ(again->ssStations().count(), 2u);
    EXPECT_EQ(standin().requestsFor("common/transfer").size(), 1u);
}

// The header names both stations above the table, whole, even when long names wrap it; the
// older line page's terminals, 换向 and times stand above its table from the top of the page.
TEST_F(TransferAndOlderLineTest, HeadersStandWholeAboveTheirTables) {
    // as the renderer draws it in the label's frame
    auto whole = [](const std::shared_ptr<Label>& label) { return label->drawsWholeText(); };
    // Spelling out the type of the first pair fixes the element type of the list, which lets the
    // later pairs be plain braces. The names get longer so that the header has to wrap.
    for (const auto& [start, end] : {std::pair<std::string, std::string>{"火车站", "晴屿大学"},
                                     {"市民广场", "晴屿国际会展中心"},
                                     {"晴屿国际会展中心北广场", "44终点站（北）公交枢纽"}}) {
        SCOPED_TRACE(start);
        auto page = plans(start, end);
        ASSERT_TRUE(idle());
        RunLoop::main().runUntilIdle();
        // Proves that plans arrived: a failed ask leaves the bare "换乘方案", which lacks the counter
        // word "种" searched for here, and its short header would pass the frame checks without
        // testing them.
        ASSERT_NE(page->label()->text().find("种换乘方案"), std::string::npos);
        const Rect header = page->label()->frame(), table = page->tableview()->frame();
        EXPECT_GE(header.y(), 0);
        EXPECT_LE(header.maxY(), table.y()) << "the table is drawn over the header";
        EXPECT_TRUE(whole(page->label()));
        // The table must still end at the bottom of the view, so a taller header has to shorten it
        // and not push it down.
        EXPECT_EQ(table.maxY(), page->view()->bounds().height());
        driver().goBack();
    }

    auto page = older(Value::dictionary({{"runPathId", "1"}, {"runPathName", "1路"}}));
    // Stations and times come from separate requests (searchSSR and busQuery), so either can be
    // there first and both are waited for.
    ASSERT_TRUE(waitFor([&] { return page->runPathOfFlag().count() == 10 && !page->shoumoban()->text().empty(); }));
    // Frames taken while the terminals are still moving would not be their resting places.
    driver().advance(2);  // the terminals' rise and return
    const double tableTop = page->tableView()->frame().y();
    const std::shared_ptr<View> header[] = {page->startLable(), page->endLable(), page->changeRound(), page->shoumoban(),
                                            page->jiange()};
    // Starts at the table's edge and is lowered to the smallest y found, which gives the top of
    // the whole header whatever the order of the views.
    double top = tableTop;
    for (const auto& v : header) {
        SCOPED_TRACE(v->dumpText());
        EXPECT_GE(v->frame().y(), 0);
        EXPECT_LE(v->frame().maxY(), tableTop) << "cut or covered by the table";
        top = std::min(top, v->frame().y());
    }
    EXPECT_LE(top, 10) << "a blank band above the terminals";
    EXPECT_TRUE(whole(page->shoumoban())) << page->shoumoban()->frame().height();
    EXPECT_TRUE(whole(page->jiange()));
}

// The station where a person changes and the route are the answer: a row shows them whole,
// growing for them, and a reused row given a short plan is as the interface file lays it out.
TEST_F(TransferAndOlderLineTest, ALongTransferStationAndRouteShowWholeInARowThatGrows) {
    const std::string longName = "晴屿国际会展中心东广场公交枢纽站（北二出口）";
    // Builds plans that differ only in the transfer station, so a difference in height between the
    // two rows comes from that name.
    auto plan = [](const std::string& transfer) {
        return Value::dictionary({{"startstation", "火车站"}, {"endstation", "晴屿大学"}, {"transferstation", transfer},
                                  {"startline", "3路"}, {"rangeA", "5"}, {"transferline", "18路"}, {"rangeB", "4"}});
    };
    const Value reply = Value::dictionary(
        {{"status", "200"}, {"result", Value::dictionary({{"array", Value::array({plan(longName), plan("南站")})}})}});
    standin().addReplyAction("common", "transfer", [reply](const standin::Request&) { return Reply::json(reply); });
    // This pair of names is used by no other test here, so a reply cached for another pair cannot
    // stand in for the long plan.
    auto page = plans("长名甲", "长名乙");
    ASSERT_TRUE(waitFor([&] { return page->ssStations().count() == 2; }));
    // The labels are listed from top to bottom, because the loop below compares each one with the
    // next; a new label must be added at its place in the row.
    auto texts = [](const std::shared_ptr<WpfCell>& c) {
        return std::vector<std::shared_ptr<Label>>{c->fangan(), c->startstation(), c->linea(), c->mstation(), c->lineb(),
                                                   c->endstation()};
    };
    auto cell = row(page, 0);
    ASSERT_TRUE(cell);
    const double tall = page->tableViewHeightForRow(page->tableview(), IndexPath{0, 0});
    EXPECT_GT(tall, FanganViewController::kRowHeight);
    const auto labels = texts(cell);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]->text());
        EXPECT_TRUE(labels[i]->drawsWholeText()) << labels[i]->frame().height();
        if (i + 1 < labels.size()) {
            EXPECT_LE(labels[i]->frame().maxY(), labels[i + 1]->frame().y()) << "drawn over the next";
        }
    }
    // Takes the lowest edge among all the views beside the labels, so anything else in the row
    // that was left behind or pushed out also counts.
    double bottom = 0;
    for (const auto& v : cell->fangan()->superview()->subviews()) bottom = std::max(bottom, v->frame().maxY());
    EXPECT_LE(bottom, tall) << "the row ends before what it holds";

    // the same cell reused for the short plan
    cell->setJson(plan("南站"));
    EXPECT_EQ(cell->fittedHeight(), FanganViewController::kRowHeight);
    // Exact frames show that nothing is left of the taller layout: this label ends at 130 + 22 =
    // 152 and the end station begins at 186, which leaves room for the second line between them.
    EXPECT_EQ(cell->mstation()->frame(), Rect(56, 130, 252, 22));
    EXPECT_EQ(cell->endstation()->frame(), Rect(56, 186, 252, 22));
    // Height is worked out for each row from its own plan, so a tall row 0 leaves row 1 at the
    // standard height.
    EXPECT_EQ(page->tableViewHeightForRow(page->tableview(), IndexPath{0, 1}), FanganViewController::kRowHeight);
}

TEST_F(TransferAndOlderLineTest, PlansSurviveOddRepliesAndFailures) {
    // a reply without the plans' list is told as a failure, not as "no plans"
    struct Case {
        const char* what;
        Value reply;
    } cases[] = {
        {"no array", Value::dictionary({{"status", "200"}, {"result", Value::dictionary()}})},
        {"array not a list", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"array", "x"}})}})},
        {"plans not records", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"array", Value::array({1})}})}})},
        {"no envelope", Value::array({1})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round asks for the same two stations, so a reply held from the round before could
        // answer in place of the new one.
        DataCacheManager::getInstance().idleAll();
        // The expected text is the same in each round, so a toast left showing would satisfy the
        // check by itself.
        hideToast();
        // The lambda keeps its own Value, since the action stays registered after the local cases
        // are gone, until TearDown installs the common ones again.
        standin().addReplyAction("common", "transfer", [r = c.reply](const standin::Request&) { return Reply::json(r); });
        auto page = plans("甲", "乙");
        ASSERT_TRUE(idle());
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(page->label()->text(), "换乘方案");
        EXPECT_EQ(toast(), "服务响应失败");
        EXPECT_EQ(page->tableViewNumberOfRowsInSection(page->tableview(), 0), 0);
        EXPECT_FALSE(busyShown());
        driver().goBack();
    }
    // A plan of odd types still fills its row.
    auto cell = std::dynamic_pointer_cast<WpfCell>(InterfaceFile::firstTopLevelObject("WpfCell").view);
    ASSERT_NE(cell, nullptr);
    // The line is a number, the range is a list and there is no transfer station at all; the
    // missing station alone makes this a direct plan.
    cell->setJson(Value::dictionary({{"startline", 3}, {"rangeA", Value::array()}}));
    EXPECT_EQ(cell->mstation()->text(), "直达");

    standin().setFault("common/transfer", Fault{.dropConnection = true});
    hideToast();
    // A pair not asked for before, so the request has to go out and meet the dropped connection.
    auto page = plans("火车站", "海滨公园");
    ASSERT_TRUE(waitFor([] { return toast() == "服务响应失败"; }));
    EXPECT_FALSE(busyShown());
}

TEST_F(TransferAndOlderLineTest, OlderLinePageListsStationsAndOpensTheLinePage) {
    auto page = older(Value::dictionary({{"runPathId", "1"}, {"runPathName", "1路"}}));
    ASSERT_TRUE(waitFor([&] { return page->runPathOfFlag().count() == 10 && !page->shoumoban()->text().empty(); }));
    EXPECT_EQ(page->title(), "1路");
    EXPECT_EQ(page->shoumoban()->text(), "首末班:06:00-22:30");
    EXPECT_EQ(page->jiange()->text(), "班次间隔:8分钟");
    EXPECT_FALSE(standin().requestsFor("common/busQuery")[0].has("flag"));
    auto table = page->tableView();
    // Rows count from 0 and labels from 1, so row 5 reads "6、".
    EXPECT_EQ(page->tableViewCellForRow(table, IndexPath{0, 5})->textLabel()->text(), "6、南站");
    EXPECT_EQ(page->tableViewCellForRow(table, IndexPath{0, 0})->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);

    // The direction switch redraws from the held stations, asking nothing.
    const size_t asked = standin().requestCount();
    // The switch is called directly with no sender. It reverses the list: of 10 stations, the one
    // at row 5 moves to row 9 - 5 = 4, which is the row selected below.
    page->changeFlag(nullptr);
    EXPECT_EQ(page->tableViewCellForRow(table, IndexPath{0, 0})->textLabel()->text(), "1、晴屿大学");
    EXPECT_EQ(standin().requestCount(), asked);
    EXPECT_EQ(page->shoumoban()->text(), "首末班:06:00-22:30");

    page->tableViewDidSelectRow(table, IndexPath{0, 4});  // 南站 of the down direction
    auto line = std::dynamic_pointer_cast<GpsCarViewController>(driver().frontPage());
    ASSERT_NE(line, nullptr);
    // False stands for the down direction, so the opened page keeps the direction that was showing
    // when the row was selected.
    EXPECT_FALSE(line->flag());
    EXPECT_EQ(line->curretnTag().stringValue(), "20011");
    EXPECT_EQ(line->currentname().stringValue(), "南站");
    // The click is reported by a request that may arrive after the page has opened. The list is
    // tested for emptiness before back(), which needs at least one element.
    ASSERT_TRUE(waitFor([] {
        auto sent = standin().requestsFor("common/statistic");
        return !sent.empty() && sent.back().field("item") == "站点点击";
    }));
    EXPECT_EQ(standin().requestsFor("common/statistic").back().field("itemValue"), "南站");
}

TEST_F(TransferAndOlderLineTest, OlderLinePageCutsTimesByCharacters) {
    // The start time has 4 characters and is kept whole; the end time has 7 and is cut to the
    // first 5, "二十二点三". Each of these characters takes 3 bytes in UTF-8, so a cut after 5 bytes
    // would split the second one.
    auto times = Value::dictionary({{"startTime", "六点半整"}, {"endTime", "二十二点三十分"}, {"busInterval", "8"}});
    standin().addReplyAction("common", "busQuery", [times](const standin::Request&) { return Reply::envelope(times); });
    auto page = older(Value::dictionary({{"runPathId", "3"}, {"runPathName", "3路"}}));
    ASSERT_TRUE(waitFor([&] { return !page->shoumoban()->text().empty() && page->runPathOfFlag().count() == 12; }));
    EXPECT_EQ(page->shoumoban()->text(), "首末班:六点半整-二十二点三");

    standin().addReplyAction("bus", "searchSSR", [](const standin::Request&) { return Reply::json(Value::array()); });
    // The same line was loaded just above, so without this its 12 stations could come from the
    // cache and the empty list would not be asked for.
    DataCacheManager::getInstance().idleAll();
    auto empty = older(Value::dictionary({{"runPathId", "3"}, {"runPathName", "3路"}}));
    ASSERT_TRUE(idle());
    // An unfilled page also has 0 rows, so there is no change to wait for; the work has to be
    // finished before the count means anything.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(empty->tableViewNumberOfRowsInSection(empty->tableView(), 0), 0);
    // TearDown puts back only the common actions, so the replaced bus action is restored here.
    standin::installBus(standin());
}

}  // namespace
}  // namespace qy::bustest
