// The bus section as a person uses it: the tab bar from the home tile, searches with
// suggestions from the histories, station to station, the nearby stations, the nearby map,
// favourites across a restart, and the more tab.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppDelegate.h"
#include "bus/BusPjViewController.h"
#include "bus/CaloutView.h"
#include "bus/FanganViewController.h"
#include "bus/GpsCarViewController.h"
#include "bus/LineSearchViewController.h"
#include "bus/LocationService.h"
#include "bus/MainBusViewController.h"
#include "bus/MapShift.h"
#include "bus/MoreViewController.h"
#include "bus/NearByViewController.h"
#include "bus/ScData.h"
#include "bus/SearchViewController.h"
#include "bus/ShoucangController.h"
#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/kits/MapUserLocation.h"
#include "platform/net/HttpClient.h"
#include "platform/view/AlertView.h"
#include "platform/view/Bindings.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/geometry/TextMetrics.h"
#include "shell/MainViewController.h"
#include "shell/WebController.h"
#include "standin/Request.h"
#include "net/DataCacheManager.h"
#include "net/WebServiceAsk.h"
#include "tests/harness/AppTest.h"
#include "ui/FailureTexts.h"
#include "tests/platform/net/DroppingServer.h"

namespace qy {
namespace {

using namespace platform;

class BusSectionTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The last position outlives a page, so it is dropped before and after each test;
        // otherwise one test could start with the position found by another.
        LocationService::reset();
        // An interface file that does not match its page fails the test that loaded it.
        setBindingFaultHandler([](const std::string& m) { ADD_FAILURE() << m; });
    }
    void TearDown() override {
        // Requests still out are finished first, while the app and the strict binding handler are
        // still in place to receive their replies.
        settle();
        setBindingFaultHandler({});
        LocationService::reset();
        AppTest::TearDown();
    }
    // Needs a launched app, since the delegate is used without a check. The stack itself can still
    // be null, which top() allows for.
    std::shared_ptr<NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<ViewController> top() const { return nav() ? nav()->topViewController() : nullptr; }
    // Waits until no transfer is active or queued and no suggestion fetch is out, then lets the
    // main loop run dry. One round is not enough, because a delivered reply may start the next
    // request; four rounds follow such chains. A wait that times out is not reported here, so the
    // caller's own checks have to notice it.
    void settle() {
        auto& client = HttpClient::shared();
        for (int i = 0; i < 4; ++i) {
            waitFor([&] {
                return client.activeTransfers() == 0 && client.queuedTransfers() == 0 &&
                       AutocompleteTextField::fetchesInFlight() == 0;
            });
            driver().runUntilIdle();
        }
    }
    // The nearby tab, once its first stations are marked.
    std::shared_ptr<NearByViewController> openNearby(const std::shared_ptr<MainBusViewController>& bar) {
        // Returns null when the tab, the page or the first marker does not come, so callers assert
        // on the result. Time is advanced inside the wait because the position arrives only as the
        // loop moves on.
        if (!driver().tapTab("周边")) return nullptr;
        auto nearBy = std::dynamic_pointer_cast<NearByViewController>(bar->selectedViewController());
        if (!nearBy || !waitFor([&] {
                driver().advance(0.2);
                return !nearBy->stationAnnotations().empty();
            }))
            return nullptr;
        settle();
        return nearBy;
    }
    // The home screen's bus tile, as a person taps it.
    std::shared_ptr<MainBusViewController> openSection() {
        // Launches by itself, then taps tile 0 and allows a second for the page to come in. The
        // result is null when something other than the bus section ends up on top.
        launch();
        auto home = std::dynamic_pointer_cast<MainViewController>(nav()->viewControllers().front());
        home->openTile(0);
        driver().advance(1.0);
        settle();
        return std::dynamic_pointer_cast<MainBusViewController>(top());
    }
    // The bus evaluation page, pushed on its own.
    std::shared_ptr<BusPjViewController> openEvaluation() {
        // Built by its class name through the registry and pushed without animation. It does not
        // launch, so the test must have done that already.
        auto page = std::dynamic_pointer_cast<BusPjViewController>(
            ClassRegistry::shared().createViewController("BusPjViewController"));
        if (!page) return nullptr;
        nav()->pushViewController(page, false);
        driver().advance(0.5);
        return page;
    }
    std::shared_ptr<SearchViewController> searchPage(const std::shared_ptr<MainBusViewController>& bar) {
        // The search page is the first tab; at() throws if the bar has no pages, rather than
        // reading past the end.
        return std::dynamic_pointer_cast<SearchViewController>(bar->viewControllers().at(0));
    }
    // The list on disk, once the saves already handed to the save queue are written.
    std::vector<std::string> fileList(const std::string& name) const {
        SaveQueue::shared().flush();
        std::vector<std::string> out;
        // Reads the file and not the page's own list, so a check on the result proves what the
        // next start would find.
        const Value list = PropertyList::readArray(AppHome::documentsPath() + "/" + name);
        for (const auto& v : list.items())
            out.push_back(v.stringValue());
        return out;
    }
    void search(const std::shared_ptr<SearchViewController>& page, int field, const std::string& text) {
        // Only types; tapping the search button is left to the test. The assertion ends this
        // helper alone, so after a failure the calling test still goes on.
        ASSERT_TRUE(driver().typeText(page->textField(field), text));
        driver().advance(0.2);  // the typing pause: the suggestions are asked
        settle();
    }
};

TEST_F(BusSectionTest, TheTileOpensTheSectionOnItsSearchTabAndTabsLendTheirTitles) {
    auto bar = openSection();
    ASSERT_TRUE(bar) << screen();
    EXPECT_EQ(bar->title(), "公交查询");
    ASSERT_EQ(bar->viewControllers().size(), 4u);
    std::vector<std::string> titles;
    for (auto& p : bar->viewControllers()) titles.push_back(p->tabBarItem()->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"查询", "周边", "收藏", "更多"}));
    auto search = searchPage(bar);
    // The search page must know its bar although nobody has tapped its tab yet.
    EXPECT_EQ(search->tabBarController(), bar);  // told it was chosen first
    ASSERT_TRUE(bar->navigationItem()->leftBarButtonItem());

    ASSERT_TRUE(driver().tapTab("收藏"));
    EXPECT_EQ(bar->title(), "我的收藏");
    ASSERT_TRUE(driver().tapTab("更多"));
    EXPECT_EQ(bar->title(), "更多");
    // The button item stays in the bar and only its custom view is hidden, so returning to the
    // search tab can show the same item again.
    EXPECT_TRUE(bar->navigationItem()->leftBarButtonItem()->customView()->isHidden());
    ASSERT_TRUE(driver().tapTab("查询"));
    EXPECT_EQ(bar->title(), "公交查询");
    EXPECT_FALSE(bar->navigationItem()->leftBarButtonItem()->customView()->isHidden());
}

TEST_F(BusSectionTest, ALineSearchIsKeptAtOnceOffersItselfAsASuggestionAndOpensTheLinePage) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    search(page, 1, "1路");
    ASSERT_TRUE(driver().tap("查线路"));
    settle();
    // A result must be there before the history is looked at; otherwise the check on the file
    // would say nothing about a successful search.
    ASSERT_GT(page->byLineResult().count(), 0u) << screen();
    // kept before the page goes away: quitting now loses nothing
    EXPECT_EQ(fileList("linename.out"), std::vector<std::string>{"1路"});

    // the same search again is answered from the reply cache and kept once
    const size_t asked = standin().requestsFor("bus/allStationOfRPName").size();
    ASSERT_TRUE(driver().tap("查线路"));
    settle();
    // An unchanged count means that the second tap sent nothing, while the history still holds the
    // name once and not twice.
    EXPECT_EQ(standin().requestsFor("bus/allStationOfRPName").size(), asked);
    EXPECT_EQ(page->linehis(), std::vector<std::string>{"1路"});

    // typing offers the history under the field; a suggestion fills it
    page->textField(1)->setText("");
    // The field is emptied first, so the text found after the tap can only come from the
    // suggestion: "1" is typed and "1路" must stand there.
    search(page, 1, "1");
    ASSERT_TRUE(page->textField(1)->isAutoCompleteTableShown()) << screen();
    ASSERT_TRUE(driver().tapSuggestion(0));
    EXPECT_EQ(page->textField(1)->text(), "1路");

    ASSERT_TRUE(driver().tapRow(0, 0));
    driver().advance(1.0);
    settle();
    auto line = std::dynamic_pointer_cast<GpsCarViewController>(top());
    ASSERT_TRUE(line) << screen();
    // Row 0 of the table is entry 0 of the result, so the line page must carry that entry's name.
    EXPECT_EQ(line->runPath()["runPathName"], page->byLineResult()[size_t(0)]["runPathName"]);
    // Opening a line also reports a statistic. The last such request is the one this tap caused.
    EXPECT_EQ(standin::fieldValue(standin().requestsFor("common/statistic").back().form, "item"), "线路点击");
}

// A reply over the client's limit is a failure the page tells, and nothing of it is kept: the
// same search within the limit is asked again and shown.
TEST_F(BusSectionTest, ALineSearchReplyOverTheReplyLimitIsToldAsAFailure) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    search(page, 1, "路");
    // Set only after the section is open and the text typed, so that the limit meets the search
    // reply and none of the replies before it.
    HttpClient::shared().setReplyLimit(200);  // the search lists several lines: far more
    ASSERT_TRUE(driver().tap("查线路"));
    settle();
    EXPECT_EQ(toast(), kServiceFailed) << screen();
    EXPECT_EQ(page->byLineResult().count(), 0u);
    // The bytes read before the reply was given up must be released as well.
    EXPECT_EQ(HttpClient::shared().replyBytesHeld(), 0u);

    // Zero lifts the limit: the same search then brings its several lines.
    HttpClient::shared().setReplyLimit(0);
    const size_t asked = standin().requestsFor("bus/allStationOfRPName").size();
    driver().advance(5.0);
    ASSERT_TRUE(driver().tap("查线路"));
    settle();
    // One more request shows that the failed reply was not put into the cache; a kept one would
    // have answered this tap without asking.
    EXPECT_EQ(standin().requestsFor("bus/allStationOfRPName").size(), asked + 1);
    EXPECT_GT(page->byLineResult().count(), 1u) << screen();
}

// A reply whose result the page cannot read is a failure, not "no such line", and it is not
// kept: the next search asks the server, which now answers properly.
TEST_F(BusSectionTest, ALineSearchReplyWithAnUnreadableResultIsToldAndAskedAgainOnTheNextSearch) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    search(page, 1, "1路");
    // Both replies are valid JSON with a good status, so only reading the result can find them
    // out. In the first the result is a text, in the second the list of lines holds numbers where
    // records are expected.
    for (const char* unreadable : {R"({"status":"200","result":"garbage"})", R"({"status":"200","result":{"lines":[1,2]}})"}) {
        SCOPED_TRACE(unreadable);
        const Value reply = Value::fromJson(unreadable);
        standin().addReplyAction("bus", "allStationOfRPName",
                                 [reply](const standin::Request&) { return standin::Reply::json(reply); });
        const size_t asked = standin().requestsFor("bus/allStationOfRPName").size();
        ASSERT_TRUE(driver().tap("查线路"));
        settle();
        EXPECT_EQ(toast(), kServiceFailed) << screen();
        // Lets the failure text go, so that the empty toast checked after the good answer is not
        // spoiled by the earlier message.
        driver().advance(5.0);

        // Puts the ordinary bus replies back in place of the unreadable one.
        standin::installBus(standin());
        ASSERT_TRUE(driver().tap("查线路"));
        settle();
        // Two requests per round: one got the unreadable reply, the other the good one. A count of
        // one would mean the unreadable reply had been kept.
        EXPECT_EQ(standin().requestsFor("bus/allStationOfRPName").size(), asked + 2);
        EXPECT_GT(page->byLineResult().count(), 0u) << screen();
        EXPECT_EQ(toast(), "");
        // The good reply is now in the cache under the same search. Without this the next round's
        // first tap would be answered from there, never meet its unreadable reply, and the count
        // would fall short.
        DataCacheManager::getInstance().idleAll();
    }
}

TEST_F(BusSectionTest, SuggestionsMatchTheTermAgainstTheHistoryNewestFirst) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    // Added oldest first, so "k1" is the newest entry.
    for (const char* name : {"1路", "11路", "2路", "K1路", "k1"}) page->addLinehisObject(name);
    auto& supplier = *page->supplier();
    // The term may stand anywhere in the name: "11路" and "K1路" match "1" as well, while "2路" drops
    // out.
    EXPECT_EQ(supplier.allLines("1"), (std::vector<std::string>{"k1", "K1路", "11路", "1路"}));
    // The term becomes "K1", but the stored names are compared as they are, so the lower case "k1"
    // is not found.
    EXPECT_EQ(supplier.allLines(" k 1"), std::vector<std::string>{"K1路"});  // upper case, plain spaces dropped
    // An empty term skips the matching and gives the whole history in the order it was added, the
    // reverse of the order above. A term of spaces alone counts as empty.
    EXPECT_EQ(supplier.allLines(""), (std::vector<std::string>{"1路", "11路", "2路", "K1路", "k1"}));
    EXPECT_EQ(supplier.allLines(" "), supplier.allLines(""));
    // the line field asks the line history, the others the station history
    page->addStationhisObject("火车站");
    AutocompleteSuggestions got;
    // The callback runs before this call returns, since the result is read right after it. Field 3
    // must bring the one station and none of the five lines.
    supplier.autoCompleteTextFieldPossibleCompletions(page->textField(3).get(), "",
                                                      [&](AutocompleteSuggestions s) { got = std::move(s); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "火车站");
}

TEST_F(BusSectionTest, StationToStationChecksItsFieldsAndOpensTheTransferPlans) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    ASSERT_TRUE(driver().tap("站站查询"));
    driver().advance(0.5);
    EXPECT_EQ(page->page(), 2);
    EXPECT_EQ(page->distance(), 220);
    // Both fields are empty here, and the start is asked for first; the destination is only asked
    // for once the start is filled.
    ASSERT_TRUE(driver().tap("查询换乘方案"));
    EXPECT_EQ(toast(), "请输入起始站点");
    search(page, 3, "火车站");
    page->view()->endEditing(true);
    ASSERT_TRUE(driver().tap("查询换乘方案"));
    EXPECT_EQ(toast(), "请输入目的站点");
    // The same station at both ends is accepted and opens the plans. It also tries the history,
    // which is given the name twice and must keep it once.
    search(page, 4, "火车站");
    page->view()->endEditing(true);
    driver().advance(0.5);
    ASSERT_TRUE(driver().tap("查询换乘方案"));
    driver().advance(1.0);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<FanganViewController>(top())) << screen();
    EXPECT_EQ(fileList("stationname.out"), std::vector<std::string>{"火车站"});  // the same name once

    // back on the tab, it shows the page it was left on
    nav()->popViewController(false);
    driver().advance(0.5);
    // The scroll view holds pages 320 wide side by side, so page 2 stands at 2 × 320 = 640.
    EXPECT_EQ(page->mScrollView()->contentOffset().x, 640);
}

TEST_F(BusSectionTest, NearbyStationsFillTheStartFieldAndAskWhereTheNearbyMapAsks) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    // Goes straight to page 2, the station to station page that holds the button.
    page->animato(2);
    ASSERT_TRUE(driver().tap("附近站点"));
    ASSERT_TRUE(waitFor([&] {
        driver().advance(0.2);  // the position takes a moment
        return !standin().requestsFor("bus/getStations").empty();
    }));
    settle();
    auto ask = standin().requestsFor("bus/getStations").back();
    // the kit's position, shifted back to the stations' system, as the nearby map asks
    auto fix = LocationService::lastFix();
    ASSERT_TRUE(fix);
    // The kit reports positions in the map's shifted system while the service works in the
    // stations' own, so the expected values are the position with the shift taken out.
    auto q = bus::unshiftedPosition(fix->location().coordinate);
    char lat[32], lon[32];
    // The form carries text, so the expected numbers are written with the same six decimals and
    // compared as strings.
    std::snprintf(lat, sizeof lat, "%.6f", q.latitude);
    std::snprintf(lon, sizeof lon, "%.6f", q.longitude);
    EXPECT_EQ(standin::fieldValue(ask.form, "latitude"), lat);
    EXPECT_EQ(standin::fieldValue(ask.form, "longitude"), lon);
    EXPECT_EQ(standin::fieldValue(ask.form, "lim"), "1500.0");

    // the picker lists each name once, in the order first met
    auto reply = Value::fromJson(R"({"status":"1","result":{"array":[{"busStationName":"A"},{"busStationName":"B"},
        {"busStationName":"A"},{"busStationName":"C"},{"busStationName":"B"},{"busStationName":"D"}]}})");
    // Hands the page a reply directly, with the address that tells it which request is being
    // answered. The repeated names make six entries into four.
    page->requestJsonFinished(reply, WebServiceAsk::webServiceBaseUrl() + "/bus/getStations");
    EXPECT_EQ(page->nearStations(), (std::vector<std::string>{"A", "B", "C", "D"}));
    driver().runUntilIdle();  // the picker comes up in the next turn
    // The tap is tried first; an alert still on screen is accepted too, because the choice can be
    // made directly below.
    ASSERT_TRUE(driver().tapAlertButton("C") || driver().hasAlert()) << screen();
    // When the tap did not fill the field, the choice is handed to the page by its index: 2 is "C"
    // in the list A, B, C, D.
    if (page->textField(3)->text() != "C") {
        MyActionSheet sheet;
        page->didSelectedView(nullptr, 2, sheet);
    }
    EXPECT_EQ(page->textField(3)->text(), "C");
}

TEST_F(BusSectionTest, APositionOnTheZeroLatitudeIsAFailureNotASuccess) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    // Counted beforehand, since opening the section may already have asked.
    const size_t asked = standin().requestsFor("bus/getStations").size();
    // Comes in through the success callback with a plausible longitude, yet latitude 0 must be
    // treated as no position: the failure is told and no request for stations goes out.
    page->mapViewDidUpdateUserLocation(nullptr, std::make_shared<UserLocation>(Location{{0.0, 118.09}}));
    EXPECT_EQ(toast(), "定位失败，请稍后再试");
    settle();
    EXPECT_EQ(standin().requestsFor("bus/getStations").size(), asked);
    page->mapViewDidFailToLocateUserWithError(nullptr, LocationError{});
    EXPECT_EQ(toast(), "定位失败，请稍后再试");
}

TEST_F(BusSectionTest, ADragSwitchesPagesOnlyWhenItGoesMoreAcrossThanUpOrDown) {
    struct Case {
        int from;
        Point drag;
        int to;
    };
    // Pages go round in a ring of three: a drag to the left from page 2 leads to 0, one to the
    // right from page 0 leads to 2. Movement across must be at least as large as movement up or
    // down, so {30, 50} stays, while the tie {-50, 50} still takes page 1 to 2. No movement at all
    // stays.
    const Case cases[] = {
        {2, {-40, 10}, 0}, {0, {30, 50}, 0}, {0, {60, -5}, 2}, {1, {60, 0}, 0},
        {0, {5, -80}, 0},  // an upward drag drifting right stays
        {1, {-3, -90}, 1}, {1, {0, 0}, 1}, {1, {-50, 50}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchViewController::pageAfterDrag(c.from, c.drag), c.to) << c.from << " " << c.drag.x << "," << c.drag.y;
    // two pages: a sideways drag toggles, an upward one does nothing
    EXPECT_EQ(ShoucangController::pageAfterDrag(0, {30, 100}), 0);
    EXPECT_EQ(ShoucangController::pageAfterDrag(0, {30, -100}), 0);
    // With two pages both directions lead to the other one: right from 0 gives 1, left from 1
    // gives 0.
    EXPECT_EQ(ShoucangController::pageAfterDrag(0, {120, -10}), 1);
    EXPECT_EQ(ShoucangController::pageAfterDrag(1, {-120, 10}), 0);

    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    // The same rule through the real gesture: 200 to the left and 10 down, in six steps, goes from
    // page 0 to page 1.
    ASSERT_TRUE(driver().pan(page->view(), {-200, 10}, 6));
    driver().advance(0.5);
    EXPECT_EQ(page->page(), 1);
}

TEST_F(BusSectionTest, NoticeLinksOpenTheNoticeAndOnlyTheirOwnScheme) {
    // The id is what follows "#", and it becomes part of an address, so a missing or empty one, or
    // one with slashes and dots, gives nothing. The scheme must match as a scheme: the word inside
    // another address does not count, but upper and lower case are the same.
    EXPECT_EQ(SearchViewController::noticeIdOf("appinterface://notice#125"), std::optional<std::string>("125"));
    EXPECT_EQ(SearchViewController::noticeIdOf("appinterface://notice"), std::nullopt);
    EXPECT_EQ(SearchViewController::noticeIdOf("appinterface://notice#1/../../x"), std::nullopt);
    EXPECT_EQ(SearchViewController::noticeIdOf("http://evil.example/appinterface#12"), std::nullopt);
    EXPECT_EQ(SearchViewController::noticeIdOf("appinterface://notice#"), std::nullopt);
    EXPECT_EQ(SearchViewController::noticeIdOf("AppInterface://notice#8"), std::optional<std::string>("8"));

    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto page = searchPage(bar);
    WebView web;
    // True lets the web view load the address itself, and no page is pushed for it.
    EXPECT_TRUE(page->webViewShouldStartLoadWithRequest(web, "http://example.com/appinterface#12", WebViewNavigationType::LinkClicked));
    EXPECT_EQ(top(), bar);
    // the strip's own scheme is never loaded, whatever its case, a notice or not
    EXPECT_FALSE(page->webViewShouldStartLoadWithRequest(web, "APPINTERFACE://other", WebViewNavigationType::LinkClicked));
    EXPECT_EQ(top(), bar);
    // False keeps the web view from loading, and the page opens the notice in a page of its own
    // instead.
    EXPECT_FALSE(page->webViewShouldStartLoadWithRequest(web, "appinterface://notice#7", WebViewNavigationType::LinkClicked));
    driver().advance(1.0);
    auto notice = std::dynamic_pointer_cast<WebController>(top());
    ASSERT_TRUE(notice);
    // The notice id is the 7 at the end; the 125 belongs to the fixed part of the path.
    EXPECT_EQ(notice->URL(), Settings::shared().operatorSiteUrl() + "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/7");
    EXPECT_EQ(notice->webtitle(), "通知公告");
}

TEST_F(BusSectionTest, FavouritesAreListedOpenedAndDeletedAcrossARestart) {
    {
        // Filled and destroyed before the app starts, so the favourites page can only get its rows
        // from what was saved.
        ScData store;
        auto line = Value::dictionary();
        line.set("runPathName", "1路");
        line.set("runPathId", "1");
        line.set("flag", "1");
        store.addLine(line, [](bool) {});
        // The store does not merge equal lines: the same line twice and one other make the three
        // rows expected below. The copies are needed to see that one deletion takes both.
        store.addLine(line, [](bool) {});
        auto other = line.copy();
        other.set("runPathName", "3路");
        other.set("runPathId", "3");
        store.addLine(other, [](bool) {});
        store.addStation(Value("火车站"), [](bool) {});
    }
    auto bar = openSection();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(driver().tapTab("收藏"));
    driver().advance(0.5);
    auto fav = std::dynamic_pointer_cast<ShoucangController>(bar->selectedViewController());
    ASSERT_TRUE(fav);
    ASSERT_EQ(fav->table1()->numberOfRowsInSection(0), 3);

    // the question is asked for the row's line; the answer removes every copy, once written
    auto cell = std::dynamic_pointer_cast<ScCell>(fav->table1()->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    // Stands for a tap on the row's delete button. Nothing is removed yet; only the question
    // appears.
    cell->deleteSc(nullptr);
    EXPECT_EQ(driver().alertMessage(), "确认删除线路？");
    // the row shows another line before the answer comes
    cell->setLine(fav->scdata().linelist()[size_t(2)]);
    ASSERT_TRUE(driver().tapAlertButton("确认"));
    ASSERT_TRUE(waitForQuiet());
    // Both copies of "1路" are gone and "3路" is left. Had the answer followed the cell, two rows
    // would remain.
    ASSERT_EQ(fav->table1()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(fav->scdata().linelist()[size_t(0)]["runPathName"].stringValue(), "3路");
    // A new store reads the file again, so this also shows that the deletion was written and not
    // only made in memory.
    ScData reread;  // what a restart reads
    ASSERT_EQ(reread.linelist().count(), 1u);
    EXPECT_EQ(reread.linelist()[size_t(0)]["runPathName"].stringValue(), "3路");

    // the stations page, by its button; a station opens the lines through it
    ASSERT_TRUE(driver().tap("站点收藏"));
    driver().advance(0.5);
    EXPECT_EQ(fav->page(), 1);
    EXPECT_EQ(fav->distance(), 160);
    // The stations have a table of their own, so the tap names it; the lines table is still part
    // of the same page.
    ASSERT_TRUE(driver().tapRow(fav->tab2(), 0, 0));
    driver().advance(1.0);
    settle();
    auto lines = std::dynamic_pointer_cast<LineSearchViewController>(top());
    ASSERT_TRUE(lines) << screen();
    EXPECT_GT(lines->byStationResult().count(), 0u);
    EXPECT_TRUE(waitForText("经过火车站的线路"));
}

TEST_F(BusSectionTest, TheNearbyMapMarksTheStationsAroundAndATapListsTheirLines) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto nearBy = openNearby(bar);
    ASSERT_TRUE(nearBy) << screen();
    EXPECT_TRUE(nearBy->userAnnotation());
    ASSERT_GT(nearBy->stations().count(), 0u);
    // both tabs ask the services about the same place
    auto asks = standin().requestsFor("bus/getStations");
    ASSERT_FALSE(asks.empty());

    // every station's lines slide in below the navigation bar: the first row is seen whole,
    // also where a single line passes the station
    for (const auto& marker : nearBy->stationAnnotations()) {
        SCOPED_TRACE(marker->title());
        auto view = nearBy->mapView()->viewForAnnotation(marker);
        ASSERT_TRUE(view);
        // Taps the marker's view directly, so the test does not depend on markers lying over each
        // other.
        nearBy->mapView()->annotationViewTapped(view);
        driver().advance(0.2);
        settle();
        driver().advance(0.5);
        // Checked before the table's position, since a table without rows would have no first row
        // to measure.
        ASSERT_GT(nearBy->rpArrays().count(), 0u);
        auto table = nearBy->tableView();
        // Converted without a target view, which gives window coordinates, so the row can be
        // compared with the lower edge of the bar whatever views lie between.
        const Rect first = table->convertRectToView(table->rectForRow(IndexPath{0, 0}), nullptr);
        EXPECT_GE(first.minY(), 64) << "under the navigation bar";
        auto cell = table->cellForRow(IndexPath{0, 0});
        ASSERT_TRUE(cell);
        EXPECT_TRUE(driver().isVisible(cell));
        // The close button is in the bar only while the lines are open. Closing them here also
        // means that each marker starts from a closed table.
        ASSERT_TRUE(bar->navigationItem()->rightBarButtonItem());
        nearBy->closeTable(nullptr);
        driver().advance(0.5);
        EXPECT_FALSE(bar->navigationItem()->rightBarButtonItem());
    }
}

// A long answer costs what the map shows: markers only for the stations in the map's region,
// and as the region changes (a zoom, a station centred) they follow it.
TEST_F(BusSectionTest, TheNearbyMapMarksOnlyTheStationsInItsRegion) {
    // 60 stations around the user's position, 60 more some 1,300 m east, out of the region
    const double lat = 24.48, lon = 118.09;
    auto array = Value::array();
    for (int i = 0; i < 120; ++i) {
        const bool near = i < 60;
        // Each block is a grid of ten columns and six rows with steps of 0.0002 degrees; the far
        // one has the same rows and begins 0.0128 degrees further east. Station 65, for instance,
        // is in column 5 and row 0, so it lies 0.0138 degrees east of the user.
        const double dLon = (near ? 0.0002 * (i % 10) : 0.0128 + 0.0002 * (i % 10));
        const double dLat = 0.0002 * (i / 10 % 6);
        char la[32], lo[32];
        std::snprintf(la, sizeof la, "%.6f", lat + dLat);
        std::snprintf(lo, sizeof lo, "%.6f", lon + dLon);
        // The first character of the name tells the block, so the checks below can recognise a
        // station by its marker's title alone.
        array.append(Value::dictionary({{"busStationId", std::to_string(70000 + i)},
                                        {"busStationName", (near ? "近" : "远") + std::to_string(i)},
                                        {"lat", la},
                                        {"lon", lo}}));
    }
    // Must be in place before the section opens, because the nearby tab asks for its stations as
    // soon as it is shown.
    standin().addReplyAction("bus", "getStations", [array](const standin::Request&) {
        return standin::Reply::json(Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"array", array}})}}));
    });
    struct Restore {
        standin::StandinServer& server;
        // Done in a destructor so that it also happens when an assertion leaves the test early.
        ~Restore() { standin::installBus(server); }  // the next test finds the city's stations
    } restore{standin()};
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto nearBy = openNearby(bar);
    ASSERT_TRUE(nearBy) << screen();
    auto map = nearBy->mapView();
    // The markers on the map are those of the stations it shows, each with its view.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        // The markers are brought up to date after the region has changed, so the loop is run
        // before they are counted.
        driver().runUntilIdle();
        const Rect seen = map->bounds();
        size_t inRegion = 0;
        for (const auto& marker : nearBy->stationAnnotations()) {
            auto view = map->viewForAnnotation(marker);
            EXPECT_TRUE(view) << marker->title();
            if (view) {
                // The negative inset makes the map's area 40 larger on each side, which leaves
                // room for a marker that stands just past the edge.
                EXPECT_TRUE(view->frame().intersects(seen.inset(-40, -40))) << marker->title() << " is far outside the map";
            }
        }
        for (size_t i = 0; i < nearBy->stations().count(); ++i) {
            const Value s = nearBy->stations()[i];
            // Stations come in the service's system and are shifted to the map's before they are
            // turned into a point; unshifted, they would be looked up in the wrong place.
            const Point at = map->pointForCoordinate(bus::mapCoordinateOf({s["lat"].doubleValue(), s["lon"].doubleValue()}));
            if (seen.contains(at)) ++inRegion;
        }
        // At least as many, not exactly as many, since markers a little outside the visible area
        // are allowed.
        EXPECT_GE(nearBy->stationAnnotations().size(), inRegion) << "a station the map shows has no marker";
        // The one extra annotation is the user's own position. Markers left behind from an earlier
        // region would show up here as a surplus.
        EXPECT_EQ(map->annotations().size(), nearBy->stationAnnotations().size() + 1) << "the user's marker and the stations'";
        return nearBy->stationAnnotations().size();
    };
    EXPECT_EQ(check("around the user"), 60u);
    // Finding the character at position 0 means that the title begins with it, so only stations of
    // the near block are marked.
    for (const auto& marker : nearBy->stationAnnotations()) EXPECT_EQ(marker->title().rfind("近", 0), 0u);
    // zoomed out, the far stations come into the region; zoomed in again, they go
    nearBy->stepper()->setValue(13);
    // Setting the value alone is not a tap on the stepper, so the page's handler is called to
    // apply it. A lower level shows a wider area: both blocks fit at 13, only one at 16.
    nearBy->changeLevel(nearBy->stepper());
    EXPECT_EQ(check("zoomed out"), 120u);
    nearBy->stepper()->setValue(16);
    nearBy->changeLevel(nearBy->stepper());
    EXPECT_EQ(check("zoomed in"), 60u);
    // a far station centred: its neighbours have markers, the near ones none
    const Value far = nearBy->stations()[size_t(65)];
    // Moves the map itself and not the page, so the page has to follow a region change it did not
    // start. Entry 65 belongs to the far block, which begins at 60.
    map->setCenterCoordinate(bus::mapCoordinateOf({far["lat"].doubleValue(), far["lon"].doubleValue()}), true);
    EXPECT_EQ(check("the far stations centred"), 60u);
    for (const auto& marker : nearBy->stationAnnotations()) EXPECT_EQ(marker->title().rfind("远", 0), 0u);
}

TEST_F(BusSectionTest, HidingTheLinesTableLeavesItWhereItIsUntilTheNextStationTap) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto nearBy = openNearby(bar);
    ASSERT_TRUE(nearBy) << screen();
    // An assertion inside this lambda ends only the lambda, so the checks after each call have to
    // notice a tap that failed.
    auto tapStation = [&] {
        auto view = nearBy->mapView()->viewForAnnotation(nearBy->stationAnnotations().front());
        ASSERT_TRUE(view);
        nearBy->mapView()->annotationViewTapped(view);
        driver().advance(0.2);
        settle();
        driver().advance(0.5);
    };
    tapStation();
    ASSERT_FALSE(nearBy->tableView()->isHidden());
    const auto shown = nearBy->tableView()->frame();
    // Only hides the table; the close button stays until closeTable is called.
    nearBy->hiddenTable();
    EXPECT_TRUE(nearBy->tableView()->isHidden());
    EXPECT_EQ(nearBy->tableView()->frame(), shown);  // hidden where it stood, not slid away
    ASSERT_TRUE(bar->navigationItem()->rightBarButtonItem()) << "the close control stays";
    // Closes the lines properly, so the tap that follows starts as a new question and its reply
    // has to undo the hiding as well.
    nearBy->closeTable(nullptr);
    tapStation();  // the next lines reply shows it again
    EXPECT_FALSE(nearBy->tableView()->isHidden());
}

TEST_F(BusSectionTest, AFailedNearbyRequestIsToldAndAStationTappedAgainAsksAgain) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    settle();
    driver().advance(4.0);
    // Set before the tab is opened, since opening it sends the request.
    standin().setFault("bus/getStations", standin::Fault{.dropConnection = true});
    // Taps the tab itself and does not use openNearby, which waits for markers that cannot come
    // here.
    ASSERT_TRUE(driver().tapTab("周边"));
    auto nearBy = std::dynamic_pointer_cast<NearByViewController>(bar->selectedViewController());
    ASSERT_TRUE(nearBy);
    ASSERT_TRUE(waitFor([&] {
        driver().advance(0.2);
        return toast() == "服务响应失败";
    })) << screen();
    EXPECT_TRUE(nearBy->stationAnnotations().empty());

    // The service is back: the position button asks again.
    standin().clearFaults();
    driver().advance(4.0);
    // Calls the position button's handler. The page must be able to ask again after a failure
    // without being left and reopened.
    nearBy->location(nullptr);
    ASSERT_TRUE(waitFor([&] {
        driver().advance(0.2);
        return !nearBy->stationAnnotations().empty();
    })) << screen();
    settle();

    // A lines request that fails is told and lets the station go, so a tap asks again.
    auto view = nearBy->mapView()->viewForAnnotation(nearBy->stationAnnotations().front());
    ASSERT_TRUE(view);
    // Two ways to fail: no reply at all, and a readable reply that lacks both status and result.
    // Both must end in the same message.
    for (const char* how : {"drop", "no envelope"}) {
        SCOPED_TRACE(how);
        // Both rounds expect the same text, so the earlier message needs time to go; otherwise it
        // could pass for the new one.
        driver().advance(4.0);
        if (std::string(how) == "drop") {
            standin().setFault("bus/stationsRPById", standin::Fault{.dropConnection = true});
        } else {
            standin().addReplyAction("bus", "stationsRPById", [](const standin::Request&) {
                return standin::Reply::json(Value::fromJson(R"({"message":"ok"})"));
            });
        }
        const size_t before = standin().requestsFor("bus/stationsRPById").size();
        nearBy->mapView()->annotationViewTapped(view);
        driver().advance(0.2);
        settle();
        // The same marker is tapped in each round. Exactly one more request shows that the failed
        // round before did not leave the station marked as already asked.
        EXPECT_EQ(standin().requestsFor("bus/stationsRPById").size(), before + 1);
        EXPECT_EQ(toast(), "服务响应失败");
        // The map must drop its selection too, or the marker would still count as chosen and a
        // further tap might change nothing.
        EXPECT_TRUE(nearBy->mapView()->selectedAnnotations().empty());
        EXPECT_EQ(nearBy->rpArrays().count(), 0u);
    }
    // Both are needed: the first takes away the dropped connection, the second the reply without
    // an envelope.
    standin().clearFaults();
    standin::installBus(standin());
    nearBy->mapView()->annotationViewTapped(view);
    driver().advance(0.2);
    settle();
    driver().advance(0.5);
    EXPECT_GT(nearBy->rpArrays().count(), 0u);
}

TEST(NearbyMapCalloutTest, ACalloutIsOneBoldLineHeightWidePerCharacterAndNeverNarrowerThan79) {
    const double perCharacter = platform::TextMetrics::lineHeight(platform::Font::boldSystem(13));
    // The bounds keep the cases below meaningful. Above 10, eight characters give more than 8 × 10
    // = 80 and so pass the minimum of 79; a line height far above 40 would let even two characters
    // pass it.
    ASSERT_GT(perCharacter, 10.0);
    ASSERT_LT(perCharacter, 40.0);
    struct Case {
        std::optional<std::string> title;
        float width;
    } cases[] = {
        {std::nullopt, 79.0f},
        {"", 79.0f},
        {"南站", 79.0f},                                     // two lines' heights are less than 79
        {"会展中心北广场站", float(perCharacter * 8)},       // characters, not UTF-8 bytes
        {"Hospital (South)", float(perCharacter * 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.value_or("(none)"));
        // With a line height of 16, two characters come to 32 and are raised to 79, eight give 128
        // and sixteen give 256. Counted in bytes, the eight Chinese characters would be taken for
        // 24.
        EXPECT_FLOAT_EQ(CaloutView::caltWithFixed(c.title), std::max(79.0f, c.width));
    }
    // made bare: whoever fills it sets its parts; the title call changes nothing
    CaloutView callout(platform::Rect(0, 0, 79, 40));
    EXPECT_FALSE(callout.titleLabel());
    EXPECT_FALSE(callout.leftImage());
    // Setting the title creates no label, so a caller that wants text shown has to supply the
    // label itself.
    callout.setCaloutTitle("南站");
    EXPECT_TRUE(callout.subviews().empty());
}

TEST(SearchTabTextTest, TheNearestBusIsToldByStationsFromTheLinesStart) {
    const Value line = Value::dictionary({{"startName", "南站"}, {"runPathName", "1路"}});
    struct Case {
        const char* name;
        Value station, nearest;
        // The distance is the station's number minus the bus's: 7 − 4 = 3, and 2 − 5 = −3 once the
        // bus has passed. A missing bus counts as number -1. Equality is tested before that -1 is
        // taken as no bus, which is why station -1 without a bus is told as a bus being there. A
        // missing station number ends the search at once, and numbers given as text are read like
        // any others.
        std::string text;
    } cases[] = {
        {"no station number", Value(), Value(3), "查不到距离起始站最近的车辆"},
        {"no bus", Value("7"), Value(), "查不到距离起始站最近的车辆"},
        {"a bus there", Value("7"), Value(7), "当前站点存在公交车"},
        {"a bus number as text", Value("7"), Value("4"), "最近公交距离南站还有3站"},
        {"a bus past the station", Value("2"), Value(5), "最近公交距离南站还有-3站"},
        {"a bus at number -1 is none", Value("4"), Value(-1), "查不到距离起始站最近的车辆"},
        {"station -1 with no bus: equal", Value("-1"), Value(), "当前站点存在公交车"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchViewController::findNearest(c.station, c.nearest, line), c.text) << c.name;
}

TEST_F(BusSectionTest, TheNearbyMapSaysSoWhenThePositionFails) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    auto nearBy = std::dynamic_pointer_cast<NearByViewController>(bar->viewControllers().at(1));
    ASSERT_TRUE(nearBy);
    // The tab has not been opened, so asking for the view makes the page load it before the
    // callback arrives.
    nearBy->view();
    // The callback is called directly, as the map would on a failure. The page gives the same text
    // as the search tab, without the error's own message.
    nearBy->mapViewDidFailToLocateUserWithError(nullptr, LocationError{LocationError::Network, "no signal"});
    EXPECT_EQ(toast(), "定位失败，请稍后再试");
}

TEST_F(BusSectionTest, TheMoreTabOpensTheRulesAndTheEvaluationPages) {
    auto bar = openSection();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(driver().tapTab("更多"));
    auto more = std::dynamic_pointer_cast<MoreViewController>(bar->selectedViewController());
    ASSERT_TRUE(more);
    EXPECT_EQ(more->tableView()->numberOfRowsInSection(0), 2);
    // Row 1 of the two is the evaluation, which opens as a web page under the operator's address
    // taken from the settings.
    ASSERT_TRUE(driver().tapRow(more->tableView(), 0, 1));
    driver().advance(1.0);
    auto web = std::dynamic_pointer_cast<WebController>(top());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->URL(), Settings::shared().operatorSiteUrl() + "/Mobile/MobileBusSearch/BusEvaluation.aspx");
    EXPECT_EQ(web->webtitle(), "公交评价");
}

TEST_F(BusSectionTest, TheEvaluationSendsItsRatingsAndComment) {
    launch();
    auto page = openEvaluation();
    ASSERT_TRUE(page);
    // Each answer goes out as the question's number, a comma and the chosen segment counted from
    // 1: index 0 of question 1 gives "1,1", index 2 of question 2 gives "2,3". Question 3 is left
    // alone on purpose and must go out as "3," with nothing after the comma. The comment is sent
    // as it stands, without a number.
    page->segment(1)->setSelectedSegmentIndex(0);
    page->segment(2)->setSelectedSegmentIndex(2);
    page->segment(4)->setSelectedSegmentIndex(1);
    page->textField1()->setText("好");
    ASSERT_TRUE(driver().tap("提交评价"));
    // Waits for the request to reach the server first; settle then sees the reply through, on
    // which the message depends.
    ASSERT_TRUE(waitForRequests("bus/pingJ", 1));
    settle();
    const auto form = standin().requestsFor("bus/pingJ").back().form;
    EXPECT_EQ(standin::fieldValue(form, "pingJ1"), "1,1");
    EXPECT_EQ(standin::fieldValue(form, "pingJ2"), "2,3");
    EXPECT_EQ(standin::fieldValue(form, "pingJ3"), "3,");
    EXPECT_EQ(standin::fieldValue(form, "pingJ4"), "4,2");
    EXPECT_EQ(standin::fieldValue(form, "pingJ5"), "好");
    EXPECT_EQ(toast(), "评价成功，感谢您的参与！");
}

TEST_F(BusSectionTest, TheEvaluationGoesOutOncePerTapEvenWhenItsConnectionDrops) {
    launch();
    // A service that records the evaluation and falls over before it answers, reached over
    // connections an earlier reply left open.
    nettest::DroppingServer server;
    // From here on the app's service calls go to this server, until the last line of the test
    // points them back.
    Settings::shared().pointAtServiceRoot(server.url("/KovaltWebService/"));
    int warm = 0;
    // Replies that end normally leave connections open for reuse. An evaluation sent over such a
    // connection that then breaks is the case in which an HTTP client may repeat a request by
    // itself, and that must not happen to a POST.
    for (int i = 0; i < 4; ++i) {
        HttpRequest get(server.url("/warm"));
        get.method = "GET";
        // Only real replies are counted, so an error keeps the number below four and the wait
        // fails.
        HttpClient::shared().start(std::move(get), [&](const HttpReply* reply, const HttpError*) { warm += reply ? 1 : 0; });
    }
    ASSERT_TRUE(waitFor([&] { return warm == 4; }));

    auto page = openEvaluation();
    ASSERT_TRUE(page);
    page->segment(1)->setSelectedSegmentIndex(0);
    ASSERT_TRUE(driver().tap("提交评价"));
    // The tap itself works, but the page is still committing the first evaluation and must not
    // send another.
    ASSERT_TRUE(driver().tap("提交评价"));  // a second tap while the first is out
    // Committing ends with a failure too, so this waits for the outcome and not for a success.
    ASSERT_TRUE(waitFor([&] { return !page->requests().committing(); }));
    settle();
    // Exactly one: neither the second tap nor a silent repeat by the client may add a post.
    EXPECT_EQ(server.posts(), 1);
    EXPECT_NE(toast(), "评价成功，感谢您的参与！");
    EXPECT_FALSE(busyShown());

    // Once told, a new tap sends again.
    ASSERT_TRUE(driver().tap("提交评价"));
    ASSERT_TRUE(waitFor([&] { return !page->requests().committing(); }));
    settle();
    // The failure must not leave the page locked: the new tap adds one post, and again only one.
    EXPECT_EQ(server.posts(), 2);
    Settings::shared().pointAtServiceRoot(standin().webServiceRoot());
}

}  // namespace
}  // namespace qy
