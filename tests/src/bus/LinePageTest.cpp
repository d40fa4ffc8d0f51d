// The real-time line page against the stand-in's sample city: drawing both directions with
// their buses, the tip, the times, favourites, and what late, failed or odd replies do.

#include <gtest/gtest.h>

#include "BusFixture.h"
#include "bus/GpsCarViewController.h"
#include "bus/ScData.h"
#include "net/DataCacheManager.h"
#include "platform/core/AppHome.h"
#include "platform/core/FileIO.h"
#include "platform/view/Button.h"
#include "tests/harness/Reach.h"
#include "ui/LoadingView.h"

namespace qy::bustest {
namespace {

using namespace platform;
using standin::Fault;
using standin::Reply;

Value line1(bool atSouthStation) {
    auto r = Value::dictionary({{"runPathId", "1"}, {"runPathName", "1路"}, {"startName", "火车站"}, {"endName", "晴屿大学"}});
    if (atSouthStation) {
        r.set("busStationId", "20010");
        r.set("curName", "南站");
        r.set("flag", "1");
    }
    return r;
}

// Carries only the id and the name: no terminals, no station and no direction flag.
Value lineRecord(const char* id, const char* name) { return Value::dictionary({{"runPathId", id}, {"runPathName", name}}); }

class LinePageTest : public BusPageTest {
protected:
    void SetUp() override {
        BusPageTest::SetUp();
        standin().updateData("bus", [](Value& bus) { bus.set("moving", false); });
    }
    void TearDown() override {
        standin::installBus(standin());  // a test may have replaced an action
        BusPageTest::TearDown();
    }
    // The station to select comes from the record itself. The flag argument is the direction to
    // start with, but a flag within the record can override it.
    std::shared_ptr<GpsCarViewController> open(const Value& record, bool flag = true) {
        auto page = GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, flag,
                                                       record["busStationId"], record["curName"]);
        push(page);
        return page;
    }
    // Gives an empty string while there is no start node or the node is not placed in a view, so
    // it can be compared before the strip is drawn.
    static std::string firstStation(const std::shared_ptr<GpsCarViewController>& page) {
        auto node = page->treeNodeView()->startNode();
        return node && node->superview() ? node->nodeTag()["busStationName"].stringValue() : std::string();
    }
    // Sends the value as the whole reply body, so a test can also leave out the status and result
    // around it. The action is named without the bus/ prefix that faults and the request log use.
    void replaceAction(const std::string& action, Value reply) {
        standin().addReplyAction("bus", action, [reply](const standin::Request&) { return Reply::json(reply); });
    }
};

TEST_F(LinePageTest, OpenedAtAStationItDrawsTheDirectionWithBusesTipAndTimes) {
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    EXPECT_EQ(page->title(), "1路");
    auto strip = page->treeNodeView();
    EXPECT_EQ(strip->nodeNums(), 10);
    EXPECT_EQ(firstStation(page), "火车站");
    ASSERT_NE(strip->current(), nullptr);
    EXPECT_EQ(strip->current()->nodeTag()["busStationName"].stringValue(), "南站");
    EXPECT_TRUE(strip->current()->selected());
    // A bus that left the station before 南站 is about to arrive.
    EXPECT_EQ(page->info()->text(), "车辆即将进站，请做好上车准备。");
    auto second = strip->findTreeNodeFor("20002");
    ASSERT_NE(second, nullptr);
    // The marker hangs on the station's node under its own tag, and the badge is found by tag 15
    // within it.
    auto badge = std::dynamic_pointer_cast<Button>(second->viewWithTag(TreeNodeView::kMarkerTagBase)->viewWithTag(15));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->titleForState(StateNormal).value_or(""), "3");
    // The times come from a request of their own and may land after the buses are drawn.
    ASSERT_TRUE(waitFor([&] { return !page->shoumoban()->text().empty(); }));
    EXPECT_EQ(page->shoumoban()->text(), "首末班:06:00:00-22:30:00");
    EXPECT_EQ(page->jiange()->text(), "班次间隔:8分钟");
    EXPECT_TRUE(page->queryingLable()->isHidden());
    EXPECT_FALSE(busyShown());
    RunLoop::main().advance(1.5);  // the terminals settle
    EXPECT_EQ(page->startLable()->text(), "火车站");
    EXPECT_EQ(page->endLable()->text(), "晴屿大学");

    // The times are asked once; a refresh only redraws them.
    page->queryGps();
    ASSERT_TRUE(idle());
    // Opening and one refresh together make one request for times, one for stations and two for
    // positions: only the positions are asked again.
    EXPECT_EQ(standin().requestsFor("common/busQuery").size(), 1u);
    EXPECT_EQ(standin().requestsFor("bus/searchSSR").size(), 1u);
    EXPECT_EQ(standin().requestsFor("bus/gpsForRPF").size(), 2u);
}

TEST_F(LinePageTest, ALineRowSelectsNothingAndARecordFlagDecidesTheDirection) {
    auto page = open(line1(false));
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    EXPECT_EQ(page->treeNodeView()->current(), nullptr);
    // Without a station there is nothing to measure a distance from, so the tip falls back to this
    // text although six buses are running.
    EXPECT_EQ(page->info()->text(), "没有距离最近的车辆");

    Value down = line1(false);
    // The record's flag wins over the true passed to open, so the page reports false and shows the
    // direction with three buses.
    down.set("flag", "2");
    // Both counts are taken before the second page opens, so the searches below skip what was sent
    // earlier.
    const size_t gpsBefore = standin().requestsFor("bus/gpsForRPF").size();
    const size_t timesBefore = standin().requestsFor("common/busQuery").size();
    auto other = open(down, true);
    EXPECT_FALSE(other->flag());
    ASSERT_TRUE(waitFor([&] { return other->caloutLable()->text() == "共有3辆车"; }));
    EXPECT_EQ(firstStation(other), "晴屿大学");
    // the first page's own asks may land among these, so look for the second page's
    auto sentWith = [&](const std::string& action, size_t before, const std::string& flag) {
        return waitFor([&] {
            const auto sent = standin().requestsFor(action);
            for (size_t i = before; i < sent.size(); ++i)
                if (sent[i].field("flag") == flag) return true;
            return false;
        });
    };
    // The same direction goes out as 3 when positions are asked and as 2 when times are asked.
    EXPECT_TRUE(sentWith("bus/gpsForRPF", gpsBefore, "3"));
    EXPECT_TRUE(sentWith("common/busQuery", timesBefore, "2"));
}

TEST_F(LinePageTest, ALateAnswerForTheOldDirectionIsNotDrawnOnTheNewOne) {
    // Holds only the replies to requests with flag 1; the other direction is answered normally.
    standin().holdReplies("bus/gpsForRPF", {{"flag", "1"}});
    auto page = open(line1(true));
    // The stations must be in and the positions request under way before the switch, otherwise
    // there would be no old answer to arrive late.
    ASSERT_TRUE(waitFor([&] { return page->runPathInfo().isDict(); }));
    ASSERT_TRUE(waitForHeld("bus/gpsForRPF"));
    page->changeFlag(nullptr);
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有3辆车"; }));
    EXPECT_EQ(firstStation(page), "晴屿大学");
    standin().releaseReplies("bus/gpsForRPF");
    ASSERT_TRUE(idle());  // the up answer has landed by now
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->carsGps().count(), 3u);
    EXPECT_EQ(page->caloutLable()->text(), "共有3辆车");
    EXPECT_EQ(firstStation(page), "晴屿大学");
    // Each bus held must stand at a station of the strip now shown; buses of the old direction
    // would fail here.
    for (const auto& b : page->carsGps().items()) EXPECT_TRUE(page->treeNodeView()->findTreeNodeFor(b["busStationId"]));

    // Out of order within one direction: only the newest ask counts.
    standin().clearFaults();
    page->changeFlag(nullptr);
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    // The older request is held and, once released, ends as a dropped connection, so this also
    // shows that an outdated failure is ignored.
    standin().setFault("bus/gpsForRPF", Fault{.dropConnection = true, .hold = true});
    page->queryGps();
    ASSERT_TRUE(waitForHeld("bus/gpsForRPF"));
    standin().setFault("bus/gpsForRPF", Fault{});  // the first stays held, later ones go through
    // Empties the direction shown, so the newer answer gives 0 buses and cannot be mistaken for
    // the 6 held before.
    standin().updateData("bus", [](Value& bus) { bus["lines"][size_t(0)]["buses"].set("up", Value::array()); });
    page->queryGps();  // answered first, with no buses
    ASSERT_TRUE(waitFor([&] { return page->carsGps().count() == 0; }));
    standin().releaseReplies("bus/gpsForRPF");
    ASSERT_TRUE(idle());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->carsGps().count(), 0u);
}

TEST_F(LinePageTest, AClosedPagesAnswerLeavesTheOtherPagesIndicatorAndToastAlone) {
    standin().holdReplies("bus/gpsForRPF");
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->runPathInfo().isDict(); }));
    ASSERT_TRUE(waitForHeld("bus/gpsForRPF"));
    // The page leaves the stack while its positions request is still unanswered.
    driver().goBack();
    RunLoop::main().advance(1.0);
    LoadingView::showImage(nullptr, "通讯中，请稍候...", false);  // another page's ask
    // Starts from an empty toast, so any text later must come from the closed page's answer.
    hideToast();
    standin().releaseReplies("bus/gpsForRPF");
    ASSERT_TRUE(idle());
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(busyShown());
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(page->carsGps().count(), 0u);  // a page off its stack hears nothing
}

TEST_F(LinePageTest, AFailedStationListIsToldAndAskedAgainOnRefresh) {
    standin().setFault("bus/searchSSR", Fault{.dropConnection = true});
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return toast() == "服务响应失败"; }));
    ASSERT_TRUE(idle());
    RunLoop::main().runUntilIdle();
    // After a failure every sign of waiting has to go: the label, the animation and the indicator.
    EXPECT_TRUE(page->queryingLable()->isHidden());
    EXPECT_FALSE(page->queryNotice()->isAnimating());
    EXPECT_FALSE(busyShown());

    standin().clearFaults();
    // With no stations held, a refresh has to ask for them again, which makes two requests in all.
    // The station given at opening is still selected afterwards.
    page->queryGps();
    ASSERT_TRUE(waitFor([&] { return page->treeNodeView()->nodeNums() == 10; }));
    EXPECT_EQ(standin().requestsFor("bus/searchSSR").size(), 2u);
    EXPECT_EQ(page->treeNodeView()->current()->nodeTag()["busStationName"].stringValue(), "南站");
}

TEST_F(LinePageTest, PositionsRepliesOfAnyShapeAreSurvivedAndTold) {
    auto bigList = Value::array();
    // Spreads 5000 buses over five stations. For i = 7 the first argument is 8, the second "1" and
    // the station 20004, from 2 * (7 % 5).
    for (int i = 0; i < 5000; ++i) bigList.append(bus(1 + i % 10, i % 2 ? "1" : "0", "2000" + std::to_string(2 * (i % 5))));
    // Each case gives the reply, the number of buses the page should then hold and the toast
    // expected. An empty toast means the reply counts as a success, even when its records are not
    // objects.
    struct Case {
        const char* what;
        Value reply;
        size_t buses;
        const char* toast;
    } cases[] = {
        {"lists not a list", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lists", "x"}})}}), 0,
         "查找不到当前路线车辆GPS信息"},
        {"result not an object", Value::dictionary({{"status", "200"}, {"result", "x"}}), 0, "查找不到当前路线车辆GPS信息"},
        {"no envelope", Value::array({1, 2}), 0, "查找不到当前路线车辆GPS信息"},
        {"bus records of the wrong type", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lists", Value::array({1, "a", Value::array()})}})}}),
         3, ""},
        {"huge", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lists", bigList}})}}), 5000, ""},
    };
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    // One page goes through the cases in order, so each reply meets the state the one before it
    // left.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        replaceAction("gpsForRPF", c.reply);
        hideToast();
        // From here on the page shows the other direction. The replaced action ignores the
        // request, so both directions get the same reply.
        if (std::string(c.what) == "no envelope") page->changeFlag(nullptr);  // drops the buses held
        page->queryGps();
        ASSERT_TRUE(idle());
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(page->carsGps().count(), c.buses);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(busyShown());
    }
    // A dead service: the indicator goes and the user is told.
    standin().setFault("bus/gpsForRPF", Fault{.dropConnection = true});
    hideToast();
    page->queryGps();
    // A dropped connection has a message of its own, different from the one for a reply without
    // usable buses.
    ASSERT_TRUE(waitFor([&] { return toast() == "服务响应失败"; }));
    EXPECT_FALSE(busyShown());
}

TEST_F(LinePageTest, PositionsLaterThanTheClientsTimeOutAreToldAsAFailure) {
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    // the reply never comes in time: the client gives up
    limitTimeouts();
    standin().holdReplies("bus/gpsForRPF");
    hideToast();
    page->queryGps();
    // The indicator is up as soon as the call returns, before any reply.
    EXPECT_TRUE(busyShown());
    // Running out of time is told with the same words as a dropped connection. Unlike an answer
    // with no buses, it does not clear the ones on screen.
    ASSERT_TRUE(waitFor([] { return toast() == "服务响应失败"; }));
    EXPECT_FALSE(busyShown());
    EXPECT_EQ(page->carsGps().count(), 6u);  // drawn again with the buses it held
    EXPECT_EQ(page->caloutLable()->text(), "共有6辆车");
    standin().clearFaults();
}

TEST_F(LinePageTest, StationDataOfTheWrongShapeIsToldAsAFailureAndDrawsNoStrip) {
    hideToast();
    // Text stands where the list of stations belongs, under a status that claims success.
    replaceAction("searchSSR", Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"shangxing", "x"}})}}));
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([] { return toast() == "服务响应失败"; }));
    EXPECT_EQ(page->treeNodeView()->nodeNums(), 0);
    // A reply kept here could be served to the next page opened for this line, which would then
    // fail without asking.
    EXPECT_TRUE(qy::DataCacheManager::getInstance().memCoreCache().empty()) << "not kept";
}

// A station list the page cannot draw (no result, a refusal, stations without what the strip
// reads): the page says so rather than counting buses over an empty strip, keeps nothing, and
// its refresh asks again and draws the line.
TEST_F(LinePageTest, AStationListWithoutStationsItCanDrawIsToldAndTheRefreshRecovers) {
    // In the third reply a station's name is an object, and in the fourth the station has no sn.
    // Both look like a successful list until the strip reads its stations.
    const char* const replies[] = {
        R"({"status":"200"})",
        R"({"status":"404","result":null,"error":"线路不存在","errorCode":"404"})",
        R"({"status":"200","result":{"shangxing":[{"busStationId":"20000","busStationName":{"a":1},"sn":"1"}],"xiaxing":[]}})",
        R"({"status":"200","result":{"shangxing":[{"busStationId":"20000","busStationName":"火车站"}],"xiaxing":[]}})",
    };
    auto nav = [&] { return driver().frontNavigationController(); };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        // A list cached by the previous round would answer this one without a request, and old log
        // entries would spoil the count of two at its end.
        qy::DataCacheManager::getInstance().idleAll();
        standin().clearRequests();
        hideToast();
        replaceAction("searchSSR", Value::fromJson(reply));
        auto page = open(line1(true));
        ASSERT_TRUE(waitFor([] { return toast() == "服务响应失败"; }));
        ASSERT_TRUE(idle());
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(page->treeNodeView()->nodeNums(), 0);
        // The positions are still served normally here, so a count could have been shown.
        EXPECT_EQ(page->caloutLable()->text(), "") << "no count of buses over an empty strip";
        EXPECT_TRUE(page->queryingLable()->isHidden());
        EXPECT_FALSE(busyShown());
        EXPECT_TRUE(qy::DataCacheManager::getInstance().memCoreCache().empty()) << "not kept";

        // Puts the proper station action back while the same page stays open, so the recovery is
        // the work of the refresh alone.
        standin::installBus(standin());
        page->queryGps();
        ASSERT_TRUE(waitFor([&] { return page->treeNodeView()->nodeNums() == 10; }));
        ASSERT_TRUE(idle());
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(standin().requestsFor("bus/searchSSR").size(), 2u) << "the refresh asked again";
        EXPECT_EQ(page->caloutLable()->text(), "共有6辆车");
        EXPECT_EQ(page->treeNodeView()->current()->nodeTag()["busStationName"].stringValue(), "南站");
        RunLoop::main().advance(1.5);  // the terminals come back with their names
        EXPECT_EQ(page->startLable()->text(), "火车站");
        EXPECT_EQ(page->endLable()->text(), "晴屿大学");
        // Taken off without animation, so the next round starts with a new page.
        nav()->popViewController(false);
        RunLoop::main().runUntilIdle();
    }
}

TEST_F(LinePageTest, FavouritesStoreTheLineAndTheTappedOrOpenedStation) {
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->treeNodeView()->nodeNums() == 10; }));
    // Success is told once the file is written, not when the save is handed over.
    auto told = [&](const std::string& text) { return waitFor([&] { return toast() == text; }); };
    hideToast();
    page->shoucang(page->sclinebtn());
    // The save has been handed over but not yet reported; a message at this point would claim
    // success too early.
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(told("线路收藏成功"));
    page->shoucang(page->scstationbtn());
    EXPECT_TRUE(told("站点南站收藏成功"));
    // Selects another station, so the next save has to take this one instead of the station the
    // page was opened at.
    page->treeNodeView()->dragInside(page->treeNodeView()->nodeAt(3));  // 中山路, tag 3
    page->shoucang(page->scstationbtn());
    EXPECT_TRUE(told("站点中山路收藏成功"));
    ScData store;
    ASSERT_EQ(store.linelist().count(), 1u);
    // The whole record is stored, with its station and direction, so it equals the one the page
    // was given. Stations are kept as names only, in the order saved.
    EXPECT_EQ(store.linelist()[size_t(0)], line1(true));
    EXPECT_EQ(store.stationlist(), Value::array({"南站", "中山路"}));

    auto plain = open(line1(false));
    ASSERT_TRUE(waitFor([&] { return plain->treeNodeView()->nodeNums() == 10; }));
    plain->shoucang(plain->scstationbtn());
    // No station is selected and none was given, so there is nothing to write and the refusal is
    // told at once, without a wait.
    EXPECT_EQ(toast(), "站点收藏失败");
    plain->click(nullptr);
    EXPECT_EQ(toast(), "本平台暂不支持到站提醒。");
}

TEST_F(LinePageTest, AFavouriteThatCannotBeWrittenIsToldAsAFailureAndNotListed) {
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->treeNodeView()->nodeNums() == 10; }));
    // A folder where each store file belongs: the disk refuses both writes.
    for (const char* file : {ScData::kLineFile, ScData::kStationFile})
        ASSERT_TRUE(platform::FileIO::createDirectories(platform::AppHome::documentsPath() + "/" + file));
    // The line and the station have separate files and separate messages, so each button is tried.
    struct Case {
        std::shared_ptr<View> button;
        std::string failure;
    } cases[] = {{page->sclinebtn(), "线路收藏失败"}, {page->scstationbtn(), "站点收藏失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        hideToast();
        page->shoucang(c.button);
        // The failure is known only after the write was tried, so it is awaited like a success.
        EXPECT_TRUE(waitFor([&] { return toast() == c.failure; }));
    }
    // The favourites list reads what a restart would find.
    ScData store;
    // A new store sees neither favourite: a save that failed must not look as if it had been kept.
    EXPECT_EQ(store.linelist().count(), 0u);
    EXPECT_EQ(store.stationlist().count(), 0u);
}

TEST_F(LinePageTest, ATimetableLineBreaksItsTimesOnceAfterThe34thCharacter) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string(40, 'a'), std::string(34, 'a') + "\n" + std::string(6, 'a')},
        {std::string(34, 'a'), std::string(34, 'a')},
        {std::string(40, 'a') + "\n", std::string(40, 'a') + "\n"},
        {"", ""},
    };
    // Exactly 34 characters stay whole, and text that already has a line break is left as it is,
    // however long its first line.
    for (const auto& c : cases) EXPECT_EQ(GpsCarViewController::breakTimetable(c.in), c.out);
    // Characters are counted, not bytes. Each 班 takes three bytes in UTF-8, so a break after byte
    // 34 would fall inside the twelfth one; here it comes after 34 of the 36.
    std::string wide;
    for (int i = 0; i < 36; ++i) wide += "班";
    std::string head;
    for (int i = 0; i < 34; ++i) head += "班";
    EXPECT_EQ(GpsCarViewController::breakTimetable(wide), head + "\n班班");

    auto page = open(lineRecord("18", "18路"));
    ASSERT_TRUE(waitFor([&] { return !page->shoumoban()->text().empty(); }));
    const std::string text = page->shoumoban()->text();
    // The break is counted on the times alone, before the label is put in front: five times with
    // their commas make 30 characters, and 13:0 completes the 34.
    EXPECT_EQ(text, "发班时间:06:30,07:30,08:30,09:30,11:00,13:0\n0,15:00,17:00,18:30");
    // A line with listed departures has no interval to show.
    EXPECT_TRUE(page->jiange()->isHidden());
    EXPECT_EQ(page->shoumoban()->frame().width(), 312);
    // Laying out the same times again must not add a second break.
    page->reloadBusTimeInfo();
    EXPECT_EQ(page->shoumoban()->text(), text);
}

// A timetable of all day's departures: every time is drawn (up to five lines at once, the rest
// dragged into view within the timetable), and the count of buses, the 收藏 buttons and the
// strip move down below it, the strip's nodes as tall as the strip, on both screens.
TEST_F(LinePageTest, ALongTimetableIsReadWholeAndWhatIsBelowItMovesDown) {
    std::string all;
    // Runs from minute 340 to minute 1360 in steps of 20, which makes 52 departures from 05:40 to
    // 22:40. The zeros are padded by hand, so 340 gives 05 and 40.
    for (int minute = 5 * 60 + 40; minute <= 22 * 60 + 40; minute += 20)
        all += (all.empty() ? "" : ",") + std::string(minute / 60 < 10 ? "0" : "") + std::to_string(minute / 60) + ":" +
               (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60);
    standin().updateData("bus", [&](Value& bus) {
        for (const auto& line : bus["lines"].items())
            if (line["runPathId"].stringValue() == "18") {
                Value times = line["times"];
                times.set("startTime", all);
                // Both time fields get the long text, so the page finds it whichever of the two it
                // reads.
                times.set("startTime1", all);
            }
    });
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        testing::useScreenHeight(driver(), height);
        auto page = open(lineRecord("18", "18路"));
        // Times and stations arrive separately, and the layout below depends on both.
        ASSERT_TRUE(waitFor([&] { return !page->shoumoban()->text().empty() && page->treeNodeView()->nodeNums() > 0; }));
        const auto times = page->shoumoban();
        const auto box = page->timetable();
        ASSERT_TRUE(box);
        // The line's usual times end at 18:30, so finding 22:40 shows that the long timetable was
        // used and not cut short.
        EXPECT_NE(times->text().find("22:40"), std::string::npos);
        EXPECT_TRUE(times->drawsWholeText()) << times->frame().height();
        // The scrolling content has to reach the label's bottom edge, or the last departures could
        // not be dragged into view.
        EXPECT_GE(box->contentSize().height, times->frame().maxY()) << "the last departures are out of reach";
        EXPECT_GT(box->frame().height(), 40) << "more than the two lines the page had";
        // The box's bottom edge is the limit for what follows, not the label's: the label may be
        // taller and scrolls inside.
        const double below = box->frame().maxY();
        const std::shared_ptr<View> row[] = {page->caloutLable(), page->queryingLable(), page->sclinebtn(),
                                             page->scstationbtn()};
        for (const auto& v : row) EXPECT_GE(v->frame().y(), below) << v->dumpText() << " is under the timetable";
        const Rect strip = page->treeNodeView()->frame();
        EXPECT_GE(strip.y(), page->sclinebtn()->frame().maxY());
        // The strip gives up height instead of pushing the tip down, so it must still end above
        // the tip.
        EXPECT_LE(strip.maxY(), page->info()->frame().y());
        // The nodes have to follow the strip's reduced height; with the old one they would stick
        // out of it.
        EXPECT_EQ(page->treeNodeView()->startNode()->frame().height(), strip.height());
        // a refresh lays the same times out again without moving anything further
        page->reloadBusTimeInfo();
        // Positions must not be worked out from the already moved ones, or each refresh would push
        // the strip further down.
        EXPECT_EQ(page->treeNodeView()->frame(), strip);
        driver().goBack();
        driver().advance(1.0);
    }
}

TEST_F(LinePageTest, ALoopLineHasNoDirectionButton) {
    auto page = open(lineRecord("66", "66路环线"));
    ASSERT_TRUE(waitFor([&] { return page->treeNodeView()->nodeNums() == 7; }));
    // A loop has no opposite direction to switch to, so the button gives way to the round image.
    EXPECT_TRUE(page->changeRound()->isHidden());
    EXPECT_FALSE(page->roundImg()->isHidden());
}


TEST_F(LinePageTest, TheStripShowsItsStationsOnTheTextScreenAndATapByNameReachesOne) {
    auto page = open(line1(true));
    ASSERT_TRUE(waitFor([&] { return page->caloutLable()->text() == "共有6辆车"; }));
    auto strip = page->treeNodeView();
    const std::string selected = strip->current()->nodeLabel()->text();
    const std::string text = driver().screenText();
    size_t at = text.find("stations: ");
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out the one line that lists the stations. If no line break follows, substr simply stops
    // at the end of the text.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    // The selected station is the one written in brackets.
    EXPECT_NE(line.find("[" + selected + "]"), std::string::npos) << line;
    // a standing bus says 进站 as the tip reads "0"; several of a kind carry their count
    EXPECT_NE(line.find("文化宫 进站×3"), std::string::npos) << line;

    // a station in view that is not the selected one, tapped by its name
    std::shared_ptr<TreeNode> other;
    // Terminals and the selected station are left out because tapping them would prove nothing or
    // follow other rules. A node must reach at least 20 points inside the strip's left or right
    // edge to count as in view; the last one that fits is used.
    for (auto& node : strip->madeNodes())
        if (node != strip->startNode() && node != strip->endNode() && !node->selected() &&
            node->frame().intersects(strip->bounds().inset(20, 0)))
            other = node;
    ASSERT_NE(other, nullptr);
    const std::string name = other->nodeTag()["busStationName"].stringValue();
    EXPECT_NE(line.find(other->nodeLabel()->text()), std::string::npos) << line;
    ASSERT_TRUE(driver().tap(name)) << line;
    // The tag changes with the tap itself, while the current node follows later and has to be
    // awaited.
    EXPECT_EQ(strip->curtag(), other->tag());
    ASSERT_TRUE(waitFor([&] { return strip->current() == other; }));
    EXPECT_FALSE(driver().tap("没有这个站")) << "only stations of the strip are reached";
}

}  // namespace
}  // namespace qy::bustest
