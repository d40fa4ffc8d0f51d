// The charter and rental section over the stand-in, and the repair, welfare, shop and travel
// pages, as a person reaches them.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "net/DataCacheManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PageControl.h"
#include "platform/view/Screen.h"
#include "platform/view/TabBarController.h"
#include "standin/StandinServer.h"
#include "tests/harness/AppTest.h"
#include "tests/harness/Reach.h"
#include "travel/BusTypePsViewController.h"
#include "travel/BusTypeViewController.h"
#include "travel/PhotosViewController.h"
#include "travel/ProContentViewController.h"
#include "travel/ProViewController.h"
#include "travel/RedViewController.h"
#include "travel/RentCells.h"
#include "travel/RentMainViewController.h"
#include "travel/RepairMainViewController.h"
#include "travel/ShopViewController.h"
#include "travel/TravelPageHelpers.h"
#include "ui/LoadingView.h"
#include "ui/QyLang.h"
#include "ui/ToastView.h"

using namespace platform;
using namespace qy;

namespace {

class TravelTest : public qy::testing::AppTest {
protected:
    // The zcsys actions are installed before launch(), so the app does not run for a moment
    // without answers for the pages under test. A test that needs other data replaces single
    // actions afterwards.
    void SetUp() override {
        AppTest::SetUp();
        qy::standin::installZcsys(standin());
        launch();
    }

    // Both accessors ask the app delegate afresh each time, so top() gives the page in front at
    // the moment of the call. Waits can therefore poll it while pages come and go.
    std::shared_ptr<NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<ViewController> top() const { return nav()->topViewController(); }

    // Loads a page by its name, pushes it with animation and lets a second pass, so the caller
    // meets a page that is already in place. A name that gives no page, or a page of another type,
    // returns null before anything is pushed, so callers check the result first.
    template <class Page>
    std::shared_ptr<Page> open(const std::string& name) {
        auto page = std::dynamic_pointer_cast<Page>(QyLang::loadNib(name));
        if (!page) return nullptr;
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // The vehicle types tab of a freshly opened rental section, with its types shown.
    std::shared_ptr<BusTypeViewController> openTypes() {
        // The tab's page is read only after the tap, because selectedViewController() names
        // whichever tab is chosen at that moment. The wait for exactly three records ties this
        // helper to the types installZcsys provides: a test that answers getCXSort with another
        // number has to open the section itself.
        auto section = open<RentMainViewController>("RentMainViewController");
        if (!section || !driver().tap("车型")) return nullptr;
        auto types = std::dynamic_pointer_cast<BusTypeViewController>(section->selectedViewController());
        if (!types || !waitFor([&] { return types->cxRecords().count() == 3; })) return nullptr;
        return types;
    }

    // Reads the titles from the list the page holds, not from the cells drawn, so rows outside the
    // screen count too and their order is kept.
    std::vector<std::string> vehicleTitles(const std::shared_ptr<BusTypeViewController>& page) {
        std::vector<std::string> out;
        for (const auto& v : page->cxLists().items()) out.push_back(v["title"].stringValue());
        return out;
    }

    // Waits for the running requests to end, then lets a second pass so that anything they caused
    // can show. The result of the wait is not looked at, so a request that never ends fails in the
    // caller's expectations and not here.
    void settle() {
        waitFor([] { return DataCacheManager::getInstance().inFlightCount() == 0; }, 15);
        driver().advance(1.0);
    }
};

// A long list of types: the strip holds buttons only for the types in view and beside them;
// dragged to its end it shows the last types, and a tap there chooses the type tapped.
TEST_F(TravelTest, ALongTypeStripMakesButtonsOnlyForWhatIsInViewAsItScrolls) {
    // Type i is called 型i and has the classid 1000 + i, so a tap on a name can be checked against
    // the id of the chosen record.
    constexpr int kTypes = 500;
    auto list = Value::array();
    for (int i = 0; i < kTypes; ++i)
        list.append(Value::dictionary({{"classname", "型" + std::to_string(i)}, {"classid", std::to_string(1000 + i)}}));
    // This takes the place of the installed getCXSort. The list is captured by value, so the
    // handler does not depend on the test's local variable.
    standin().addAction("zcsys", "getCXSort", [list](const standin::Request&) { return Value::dictionary({{"array", list}}); });
    auto section = open<RentMainViewController>("RentMainViewController");
    ASSERT_TRUE(section && driver().tap("车型"));
    auto types = std::dynamic_pointer_cast<BusTypeViewController>(section->selectedViewController());
    ASSERT_TRUE(types && waitFor([&] { return types->cxRecords().count() == size_t(kTypes); })) << screen();
    auto strip = types->scrollView();
    EXPECT_EQ(strip->contentSize().width, 73.0 * kTypes);
    // A button's tag is the index of its type. The tags are sorted because buttons are made and
    // dropped while scrolling, and their order among the subviews need not follow the order of the
    // types.
    auto tags = [&] {
        std::vector<int> out;
        for (const auto& b : strip->subviews()) out.push_back(b->tag());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 2, 3, 4, 5}));  // 320 points show five and part of a sixth
    EXPECT_TRUE(driver().findText("型3")) << screen();

    // Each drag pulls the strip 300 points to the left until its offset reaches the largest one
    // possible. With 500 types the content is 36500 points wide, so a strip of 320 points has
    // 36180 to cover, about 121 drags at 300 each. The limit of 400 ends the loop if the strip
    // stops moving, and the check of the last tag then fails.
    for (int i = 0; i < 400 && strip->contentOffset().x < strip->contentSize().width - strip->bounds().width(); ++i)
        ASSERT_TRUE(driver().pan(strip, Point{-300, 0})) << screen();
    const auto atEnd = tags();
    ASSERT_FALSE(atEnd.empty());
    EXPECT_EQ(atEnd.back(), kTypes - 1);
    EXPECT_LE(atEnd.size(), 7u);
    // A button's place follows from its tag alone, whatever was scrolled before: type 499 stands
    // at 73 × 499 = 36427.
    for (const auto& b : strip->subviews()) EXPECT_EQ(b->frame().x(), 73.0 * b->tag());
    // 型498 is the last type but one, so the tap has to pick the right button among neighbours. Its
    // classid is 1000 + 498.
    ASSERT_TRUE(driver().tap("型498")) << screen();
    EXPECT_EQ(types->selectedCx()["classid"], Value("1498"));
}

// The first visits to 大巴 and 中巴 each send a request; the return to 大巴 must be answered from what
// the app kept.
TEST_F(TravelTest, TypesMakeAButtonStripAndEachTypeListsItsVehiclesFromMemoryOnTheSecondVisit) {
    auto types = openTypes();
    ASSERT_TRUE(types) << screen();
    EXPECT_EQ(sharedAppDelegate()->navigationController()->topViewController()->title(), "车型信息");
    const auto& buttons = types->scrollView()->subviews();
    ASSERT_EQ(buttons.size(), 3u);
    // The buttons are 70 points wide and stand 73 apart, which leaves gaps of 3. The third starts
    // at 146, and three steps give the content width of 219 checked below.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->frame(), Rect(73.0 * double(i), 2, 70, 40));
        EXPECT_EQ(buttons[i]->tag(), int(i));
    }
    EXPECT_EQ(types->scrollView()->contentSize().width, 219);

    // The count is read straight after the tap, before any wait can let the answer in. Rows left
    // over from another type would show here.
    ASSERT_TRUE(driver().tap("大巴"));
    EXPECT_EQ(types->cxLists().count(), 0u) << "emptied until the answer comes";
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 2; })) << screen();
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"宇通 49 座大巴", "金龙 55 座大巴"}));
    ASSERT_TRUE(driver().tap("中巴"));
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 1; }));

    // back to a type asked before: answered inside the tap, nothing sent
    const size_t sent = standin().requestsFor("zcsys/getCXInfoList").size();
    // There is no waitFor between this tap and the check of the titles. That is the point of the
    // step: a list that arrived through a request would not be there yet.
    ASSERT_TRUE(driver().tap("大巴"));
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"宇通 49 座大巴", "金龙 55 座大巴"}));
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfoList").size(), sent);
    // The last request on record is still the one for 中巴, whose classid is 20. A repeated request
    // for 大巴 would have taken its place.
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfoList").back().field("classid"), "20");
}

// Two requests for different types overlap and the older one is answered last. The page has to
// keep the list of the type chosen last.
TEST_F(TravelTest, ALateListForATypeChosenBeforeIsDropped) {
    auto types = openTypes();
    ASSERT_TRUE(types);
    standin().holdReplies("zcsys/getCXInfoList");
    ASSERT_TRUE(driver().tap("大巴"));
    ASSERT_TRUE(waitForHeld("zcsys/getCXInfoList"));
    standin().setFault("zcsys/getCXInfoList", standin::Fault{});  // only the first is held
    ASSERT_TRUE(driver().tap("商务车"));
    // 商务车 has one vehicle and 大巴 has two, so a late list that got through would change the count
    // as well as the titles.
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 1; }));
    // the slow answer for 大巴 arrives afterwards and changes nothing
    standin().releaseReplies("zcsys/getCXInfoList");
    // The released reply has to be fully received, and the work it queued on the main loop has to
    // run, before the checks. Without both steps the test could pass just because the late answer
    // had not been handled yet.
    ASSERT_TRUE(waitFor([] { return DataCacheManager::getInstance().inFlightCount() == 0; }, 5));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"别克 GL8 商务车"}));
    EXPECT_EQ(types->selectedCx()["classname"], Value("商务车"));
}

// Three vehicles cover an album with several photos, with one and with none. The dots show only
// where there is more than one page to move between.
TEST_F(TravelTest, TheAlbumPagesThroughItsPhotosAndItsDotsFollow) {
    auto types = openTypes();
    ASSERT_TRUE(types);
    struct Case { const char* type; int row; size_t photos; bool dots; };
    const Case cases[] = {{"大巴", 0, 3, true}, {"大巴", 1, 1, false}, {"商务车", 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " row " + std::to_string(c.row));
        ASSERT_TRUE(driver().tap(c.type));
        // Rows count from 0, so row 1 needs at least two vehicles in the list before it can be
        // tapped.
        ASSERT_TRUE(waitFor([&] { return types->cxLists().count() > size_t(c.row); }));
        ASSERT_TRUE(driver().tapRow(0, c.row)) << screen();
        driver().advance(1.0);
        auto album = std::dynamic_pointer_cast<PhotosViewController>(top());
        ASSERT_TRUE(album);
        EXPECT_EQ(album->title(), "车型相册");
        // The wait is for the value to become a list, not for a count, because an empty list is
        // the right answer for the vehicle without photos. Until the answer is in, the value is
        // not a list.
        ASSERT_TRUE(waitFor([&] { return album->imageUrls().isArray(); }));
        EXPECT_EQ(album->imageUrls().count(), c.photos);
        EXPECT_EQ(album->pageControl()->isHidden(), !c.dots);
        // one frame per photo, or the default picture alone
        EXPECT_EQ(album->scrollView()->subviews().size(), std::max<size_t>(c.photos, 1));
        // The width counts photos and not subviews: three photos give 960 points, and the default
        // picture alone gives 0, so there is nothing to scroll.
        EXPECT_EQ(album->scrollView()->contentSize().width, 320.0 * double(c.photos));
        if (c.photos == 0) {
            auto placeholder = std::dynamic_pointer_cast<ImageView>(album->scrollView()->subviews()[0]);
            ASSERT_TRUE(placeholder);
            EXPECT_TRUE(placeholder->image());
        }
        if (c.photos == 3) {
            EXPECT_EQ(album->pageControl()->numberOfPages(), 3);
            // Photos are 320 points wide, so an offset of 640 is the third one. currentPage counts
            // from 0 and has to become 2.
            ASSERT_TRUE(driver().scroll(album->scrollView(), Point{640, 0}));
            driver().advance(1.0);
            EXPECT_EQ(album->pageControl()->currentPage(), 2);
        }
        // Goes back to the vehicle types, where the next case chooses its type and row.
        ASSERT_TRUE(driver().goBack());
        driver().advance(1.0);
    }
}

// The same details page is given two vehicles in turn, first one the service knows and then one it
// does not. The second must leave nothing of the first behind.
TEST_F(TravelTest, DetailsShowFourRowsAndOpenTheAlbumOnlyWhenThereArePhotos) {
    auto details = open<BusTypePsViewController>("BusTypePsViewController");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title(), "详情信息");
    // The record given to the page carries just a title. Setting it makes the page ask getCXInfo
    // by that title, and the other rows are filled from the answer.
    details->setCxListInfo(Value::dictionary({{"title", "宇通 49 座大巴"}}));
    ASSERT_TRUE(waitForText("28 升/百公里")) << screen();
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfo").back().field("title"), "宇通 49 座大巴");
    for (const char* shown : {"标题:", "宇通 49 座大巴", "行李舱:", "6 立方米", "燃料种类:", "柴油"})
        EXPECT_TRUE(driver().findText(shown)) << shown;
    // The depth is taken before the album opens. If 详情 pushed a new details page instead of
    // returning to this one, the stack would end up deeper than this.
    const size_t depth = nav()->viewControllers().size();
    ASSERT_TRUE(driver().tap("查看相册"));
    driver().advance(1.0);
    auto album = std::dynamic_pointer_cast<PhotosViewController>(top());
    ASSERT_TRUE(album);
    EXPECT_EQ(album->imageUrls().count(), 3u);
    // the album's 详情 leads back to these details
    ASSERT_TRUE(driver().tap("详情")) << screen();
    driver().advance(1.0);
    EXPECT_EQ(top(), details);
    EXPECT_EQ(nav()->viewControllers().size(), depth) << "no second copy";

    // a vehicle the service does not know: captions only, and no album to open
    details->setCxListInfo(Value::dictionary({{"title", "没有这辆车"}}));
    // Row 0 still holds the first vehicle's title, so the wait ends only when that has gone. The
    // main loop then runs until idle, so that anything still queued could write to the rows before
    // they are checked.
    ASSERT_TRUE(waitFor([&] { return details->valueForRow(0).empty(); }));
    RunLoop::main().runUntilIdle();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(details->valueForRow(row), "") << row;
    EXPECT_TRUE(driver().findText("油耗:"));
    // With no photos known for this vehicle the tap itself still lands, but no album may be
    // pushed, so the details stay in front.
    ASSERT_TRUE(driver().tap("查看相册"));
    driver().advance(1.0);
    EXPECT_EQ(top(), details);
}

// Opens the list of service items, checks the size of its table, and follows the first item to the
// page with its text.
TEST_F(TravelTest, ServiceItemsFitTheirTableAndOpenTheirText) {
    auto items = open<ProViewController>("ProViewController");
    ASSERT_TRUE(items);
    ASSERT_TRUE(waitFor([&] { return items->zcEntities().count() == 3; }));
    // Half a second passes before the table is measured, so that the layout following the answer
    // is done.
    driver().advance(0.5);
    EXPECT_EQ(items->tableView()->frame().height(), 131);
    EXPECT_TRUE(driver().findText("会议接待，机场接送"));
    ASSERT_TRUE(driver().tapRow(0, 0));
    driver().advance(1.0);
    auto item = std::dynamic_pointer_cast<ProContentViewController>(top());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "服务项目");
    // The item page asks for its text only after it has opened, so the page can be in front while
    // the label is still empty.
    ASSERT_TRUE(waitFor([&] { return !item->label2()->text().empty(); }));
    EXPECT_EQ(item->label1()->text(), "旅游包车");
    EXPECT_EQ(standin().requestsFor("zcsys/getZCInfo").back().field("classname"), "旅游包车");
    // the text's label is as tall as its text, plus 10
    EXPECT_GT(item->label2()->frame().height(), 40);
}

// Both lists and texts are made longer than the screen, and the test gets to their ends by
// dragging, as a finger would, at two screen heights.
TEST_F(TravelTest, DragsReachTheLastOfManyServiceItemsAndTheEndOfALongText) {
    auto list = Value::array();
    for (int i = 1; i <= 30; ++i)
        list.append(Value::dictionary({{"classname", "项目" + std::to_string(i)}, {"description", "说明" + std::to_string(i)}}));
    standin().addAction("zcsys", "getZCSort", [list](const standin::Request&) { return Value::dictionary({{"array", list}}); });
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "第" + std::to_string(i) + "条：车辆整洁，司机持证上岗，准时接送。\n";
    // The text ends without a line break, so this sentence is the lowest line of the label and
    // nothing blank follows it.
    text += "以上为全部内容。";
    // The answer repeats the classname it was asked for. The heading on the item page therefore
    // shows which row was really opened.
    standin().addAction("zcsys", "getZCInfo", [text](const standin::Request& r) {
        return Value::dictionary({{"classname", r.field("classname")}, {"contents", text}});
    });
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        // The height is set before the page is opened, so the page is laid out for it from the
        // start.
        qy::testing::useScreenHeight(driver(), height);
        auto items = open<ProViewController>("ProViewController");
        ASSERT_TRUE(items);
        ASSERT_TRUE(waitFor([&] { return items->zcEntities().count() == 30; }));
        driver().advance(0.5);
        auto table = items->tableView();
        ASSERT_TRUE(qy::testing::dragToLastRow(driver(), table)) << screen();
        // Rows count from 0, so row 29 holds 项目30, the name expected on the page it opens.
        auto last = table->cellForRow(IndexPath{0, 29});
        ASSERT_TRUE(last);
        ASSERT_TRUE(driver().tap(last)) << screen();
        driver().advance(1.0);
        auto item = std::dynamic_pointer_cast<ProContentViewController>(top());
        ASSERT_TRUE(item) << screen();
        ASSERT_TRUE(waitFor([&] { return !item->label2()->text().empty(); }));
        EXPECT_EQ(item->label1()->text(), "项目30");
        // the text is taller than the screen: its last line comes into sight
        auto label = item->label2();
        // A strip 30 points high at the bottom of the label, in the label's own coordinates,
        // stands for the last line. The drags go on until the whole strip is in sight, so a text
        // that scrolls almost to its end does not pass.
        const Rect lastLine(0, label->bounds().height() - 30, label->bounds().width(), 30);
        EXPECT_TRUE(qy::testing::dragUpUntil(
            driver(), [&] { return std::static_pointer_cast<View>(label); },
            [&] { return qy::testing::seenWhole(driver(), *label, lastLine); }))
            << screen();
        // Back to the root without animation, so that the next height opens its own pages on a
        // bare stack.
        nav()->popToRootViewController(false);
    }
}

TEST_F(TravelTest, ThirtyVehiclesOfATypeAreReachedByDragsOnBothScreens) {
    // Each type is answered with thirty vehicles that carry the classid asked for. The types
    // themselves still come from the installed action, so openTypes() finds its three.
    standin().addAction("zcsys", "getCXInfoList", [](const standin::Request& r) {
        auto list = Value::array();
        for (int i = 1; i <= 30; ++i)
            list.append(Value::dictionary({{"pic", ""}, {"title", "车辆" + std::to_string(i)}, {"classid", r.field("classid")}}));
        return Value::dictionary({{"array", list}});
    });
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        // The pages of the pass before are dropped and the stored answers cleared, so that the
        // second height asks for its types and vehicles again and does not show the first pass's
        // lists from memory.
        nav()->popToRootViewController(false);
        DataCacheManager::getInstance().idleAll();
        qy::testing::useScreenHeight(driver(), height);
        auto types = openTypes();
        ASSERT_TRUE(types) << screen();
        ASSERT_TRUE(driver().tap("大巴"));
        ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 30; })) << screen();
        driver().advance(0.5);
        EXPECT_TRUE(qy::testing::dragToLastRow(driver(), types->tableView())) << screen();
    }
}

// First the connection is dropped, then the service answers with results of the wrong shape. In
// both parts the busy indicator must go away again.
TEST_F(TravelTest, ADeadServiceOrAReplyOfAnyShapeLeavesThePagesEmptyAndTheIndicatorHidden) {
    standin::Fault drop;
    drop.dropConnection = true;
    for (const char* action : {"zcsys/getCXSort", "zcsys/getZCSort"}) standin().setFault(action, drop);
    auto section = open<RentMainViewController>("RentMainViewController");
    ASSERT_TRUE(section);
    ASSERT_TRUE(driver().tap("车型"));
    ASSERT_TRUE(waitForRequests("zcsys/getCXSort", 1));
    waitFor([] { return DataCacheManager::getInstance().inFlightCount() == 0; }, 5);
    driver().advance(1.0);
    auto types = std::dynamic_pointer_cast<BusTypeViewController>(section->selectedViewController());
    ASSERT_TRUE(types);
    EXPECT_EQ(types->cxRecords().count(), 0u);
    EXPECT_TRUE(types->scrollView()->subviews().empty());
    EXPECT_FALSE(busyShown());
    // The fault set on getZCSort above has to go too, or the odd replies below would never reach
    // the page.
    standin().clearFaults();
    nav()->popToRootViewController(false);

    // shapes a service might answer: the section shows nothing it cannot read
    struct Shape { const char* what; Value result; };
    // The shapes fail at different depths: the key is missing, the key holds a text, or the key
    // holds a list whose entries are not records.
    const Shape shapes[] = {{"no array", Value::dictionary({{"x", 1}})},
                            {"array not a list", Value::dictionary({{"array", "abc"}})},
                            {"list of texts", Value::dictionary({{"array", Value::array({"a", "b"})}})}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.what);
        DataCacheManager::getInstance().idleAll();
        standin().addAction("zcsys", "getZCSort", [r = s.result](const standin::Request&) { return r; });
        auto items = open<ProViewController>("ProViewController");
        ASSERT_TRUE(items);
        waitForRequests("zcsys/getZCSort", 1);
        waitForQuiet();  // the page's indicator stays until its own reply is in
        driver().advance(1.0);
        // The bound is 2 because the list of texts has two entries. Whether the page keeps or
        // drops them is left open; what matters is that it opens and comes to rest.
        EXPECT_LE(items->zcEntities().count(), 2u);
        EXPECT_FALSE(busyShown());
        nav()->popToRootViewController(false);
        // Clears the record so that the wait for one getZCSort request in the next round is met by
        // the next page and not by this one.
        standin().clearRequests();
    }
}

// The first part checks that choosing a tab does not replace the section's title; the second
// measures where the shop's web view lies on three system versions.
TEST_F(TravelTest, RepairKeepsItsTitleAcrossTabsAndTheShopLiesBelowTheBarsOnEverySystem) {
    auto repair = open<RepairMainViewController>("RepairMainViewController");
    ASSERT_TRUE(repair);
    EXPECT_EQ(repair->title(), "晴屿e修");
    ASSERT_TRUE(driver().tap("服务承诺")) << screen();
    EXPECT_EQ(repair->title(), "晴屿e修");
    EXPECT_TRUE(driver().findText("一、明码标价，先报价后维修。", false) || driver().findText("服务承诺"));

    // the shop's page starts where its navigation controller puts it, not 64 points further
    // down on system 7 nor under the bar before it
    for (const char* version : {"7.1", "6.1", "8.0"}) {
        SCOPED_TRACE(version);
        // The current profile is copied, given another version and set again before the shop is
        // opened, so the page is built under that version.
        auto profile = DeviceProfile::current();
        profile.systemVersion = version;
        DeviceProfile::setCurrent(profile);
        nav()->popToRootViewController(false);
        auto shop = open<ShopViewController>("ShopViewController");
        ASSERT_TRUE(shop && shop->webView());
        // The web view's bounds are converted with no target view, which gives its place in the
        // window. The top can then be compared however deeply the view is nested.
        Rect r = shop->webView()->convertRectToView(shop->webView()->bounds(), nullptr);
        EXPECT_EQ(r.minY(), 64);
        EXPECT_LE(r.maxY(), Screen::main().bounds().height());
    }
}

// Each page is opened while its address fails and then again once the address works. The failure
// must be told over the page that stays open, and the second load must leave no message.
TEST_F(TravelTest, AWebPageThatCannotLoadSaysSoAndLoadsWhenOpenedAgain) {
    struct Page { const char* page; const char* address; const char* shows; };
    const Page pages[] = {{"RedViewController", "MobileCommunity.aspx", "爱心车厢、义务献血、文明乘车，晴屿公交与您同行。"},
                          {"ShopViewController", "shop", "公交卡充值、文创商品。"}};
    const std::pair<const char*, standin::Fault> faults[] = {{"dead site", standin::Fault{.dropConnection = true}},
                                                             {"time-out", standin::Fault{.dropConnection = true, .hold = true}}};
    for (const auto& p : pages) {
        for (const auto& [name, fault] : faults) {
            SCOPED_TRACE(std::string(p.page) + ", " + name);
            nav()->popToRootViewController(false);
            // A message left from the round before would satisfy the wait for the failure text at
            // once.
            ToastView::me()->hidden();
            // a held reply outlasts the client's time-out
            if (fault.hold) limitTimeouts();
            standin().setFault(p.address, fault);
            // The two pages have different classes, so they are opened through their common base
            // type.
            auto page = open<ViewController>(p.page);
            ASSERT_TRUE(page);
            ASSERT_TRUE(waitFor([] { return toast() == qy::kRequestFailed; })) << screen();
            EXPECT_EQ(top(), page);

            // The time-out limit, the fault and the message are all put back before the page is
            // opened again. A message seen after that can come only from the second load.
            limitTimeouts(0);
            standin().clearFaults();
            ToastView::me()->hidden();
            nav()->popToRootViewController(false);
            ASSERT_TRUE(open<ViewController>(p.page));
            EXPECT_TRUE(waitFor([&] { return screen().find(p.shows) != std::string::npos; }, 5)) << screen();
            EXPECT_EQ(toast(), "");
        }
    }
    // a page left before its load fails says nothing
    standin().setFault("shop", standin::Fault{.dropConnection = true, .hold = true});
    ToastView::me()->hidden();
    ASSERT_TRUE(open<ViewController>("ShopViewController"));
    ASSERT_TRUE(waitForHeld("shop"));
    nav()->popToRootViewController(false);
    standin().releaseReplies("shop");
    waitFor([] { return HttpClient::shared().activeTransfers() == 0; });
    driver().runUntilIdle();
    EXPECT_EQ(toast(), "");
}

// ---- when the data does not come

// The pages that ask the service, each at the point where a person makes it ask.
enum class Asking { VehicleTypes, Vehicles, Album, Details, ServiceItems, ServiceItemText };

// Pairs a page with the action to break. Album and Details share getCXInfo, so the action alone
// does not tell which page is meant.
struct Asker {
    const char* name;
    Asking page;
    const char* action;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Asker. Failures
// then show the name of the page in place of the raw bytes of the struct.
void PrintTo(const Asker& asker, std::ostream* os) { *os << asker.name; }

// What can go wrong between a page and the service.
struct Breakage {
    const char* name;
    std::function<void(standin::StandinServer&, const std::string& action)> apply;
    double within;  // seconds of real time for the failure to come
};

// A handler for the action answering this, in place of the real one.
void answerWith(standin::StandinServer& s, const std::string& action, standin::StandinServer::ReplyHandler reply) {
    // The action is given as a route, and only the part after the slash is registered:
    // zcsys/getCXSort becomes getCXSort. The service is fixed as zcsys. This replaces the
    // installed handler, so clearing the faults does not bring the real one back.
    s.addReplyAction("zcsys", action.substr(action.find('/') + 1), std::move(reply));
}

// The first three break the exchange through a fault; the others replace the handler, so a
// well-formed reply arrives with content the page cannot use. All of them must lead to the same
// message.
const Breakage kBreakages[] = {
    {"dead service", [](auto& s, const auto& a) { s.setFault(a, standin::Fault{.dropConnection = true}); }, 10},
    {"time-out",
     [](auto& s, const auto& a) {
         // The held reply is not released, so the app's own time-out has to end the request. It is
         // shortened here so that this happens within the ten seconds allowed.
         qy::testing::AppTest::limitTimeouts();
         s.setFault(a, standin::Fault{.dropConnection = true, .hold = true});
     },
     10},
    {"not JSON", [](auto& s, const auto& a) { s.setFault(a, standin::Fault{.notJson = true}); }, 10},
    {"no envelope",
     [](auto& s, const auto& a) { answerWith(s, a, [](const auto&) { return standin::Reply::json(Value::array({1, 2})); }); },
     10},
    {"result a text",
     [](auto& s, const auto& a) { answerWith(s, a, [](const auto&) { return standin::Reply::envelope(Value("abc")); }); },
     10},
    // every list a page reads (types, vehicles, photos, the details' one record, items) made of texts
    {"lists of texts",
     [](auto& s, const auto& a) {
         answerWith(s, a, [](const auto&) {
             const Value texts = Value::array({"a", "b"});
             return standin::Reply::envelope(Value::dictionary({{"array", texts}, {"pics", texts}}));
         });
     },
     10},
};

// Runs the tests once for each page that asks. For a page, prepare() goes up to the step before
// the request, ask() makes the request, retry() repeats it after a failure, and shows() tells
// whether the data arrived. Each helper returns false when a step does not work, and the test
// stops there.
class TravelFailureTest : public TravelTest, public ::testing::WithParamInterface<Asker> {
protected:
    // Undoes each kind of breakage: the time-out limit, the faults, and the handlers that
    // answerWith() replaced. The last are put back by installing the zcsys actions again.
    void restoreService() {
        limitTimeouts(0);
        standin().clearFaults();
        standin::installZcsys(standin());
    }
    // The second passes whether or not the tap found its target, and the result tells only that
    // the tap landed. What the page did with it is for the caller to check.
    bool tapAndSettle(const std::string& text) {
        const bool done = driver().tap(text);
        driver().advance(1.0);
        return done;
    }
    bool tapFirstRow() {
        const bool done = driver().tapRow(0, 0);
        driver().advance(1.0);
        return done;
    }
    bool back() {
        const bool done = driver().goBack();
        driver().advance(1.0);
        return done;
    }
    bool openSection() {
        return open<RentMainViewController>("RentMainViewController") && tapAndSettle("车型") && waitForText("商务车");
    }
    // Three photos are what the first vehicle of 大巴 has, the one prepare() and ask() open. The top
    // page is looked up at each poll, since the album may not be in front yet.
    bool albumShown() {
        return waitFor([&] {
            auto album = std::dynamic_pointer_cast<PhotosViewController>(top());
            return album && album->imageUrls().count() == 3;
        }, 5);
    }

    // Brings the app, on a working service, to the page about to ask.
    bool prepare(Asking page) {
        // Pages that ask as soon as they open need no preparation. Details builds on Album: its
        // way leads through the vehicle list into an album that has already loaded, where 详情 can
        // be tapped.
        switch (page) {
            case Asking::VehicleTypes:
            case Asking::ServiceItems: return true;
            case Asking::Vehicles: return openSection();
            case Asking::Album: return openSection() && tapAndSettle("大巴") && waitForText("宇通 49 座大巴");
            case Asking::Details: return prepare(Asking::Album) && tapFirstRow() && albumShown();
            case Asking::ServiceItemText:
                return open<ProViewController>("ProViewController") && waitForText("会议接待，机场接送");
        }
        return false;
    }
    // What the person does that makes the page ask.
    bool ask(Asking page) {
        // Each action starts from where prepare() left the app, so the two switches have to be
        // changed together.
        switch (page) {
            case Asking::VehicleTypes: return open<RentMainViewController>("RentMainViewController") && tapAndSettle("车型");
            case Asking::Vehicles: return tapAndSettle("大巴");
            case Asking::Album:
            case Asking::ServiceItemText: return tapFirstRow();
            case Asking::Details: return tapAndSettle("详情");
            case Asking::ServiceItems: return open<ProViewController>("ProViewController") != nullptr;
        }
        return false;
    }
    // What the person does to try again: the vehicle list is asked again by its type's
    // button, the other pages by leaving them and coming back.
    bool retry(Asking page) {
        // VehicleTypes and ServiceItems go back to the root, because their ask() opens the section
        // or page anew. The others step back once to the list or album they came from. Vehicles
        // stays where it is: a list that failed must not count as known, or the second tap would
        // send nothing.
        switch (page) {
            case Asking::VehicleTypes:
            case Asking::ServiceItems: nav()->popToRootViewController(false); return ask(page);
            case Asking::Vehicles: return ask(page);
            case Asking::Album:
            case Asking::Details:
            case Asking::ServiceItemText: return back() && ask(page);
        }
        return false;
    }
    // The page shows what it asked for.
    bool shows(Asking page) {
        switch (page) {
            case Asking::VehicleTypes: return waitForText("商务车", 5);
            case Asking::Vehicles: return waitForText("宇通 49 座大巴", 5);
            case Asking::Album: return albumShown();
            case Asking::Details: return waitForText("28 升/百公里", 5);
            case Asking::ServiceItems: return waitForText("会议接待，机场接送", 5);
            case Asking::ServiceItemText:
                return waitFor([&] {
                    auto text = std::dynamic_pointer_cast<ProContentViewController>(top());
                    return text && !text->label2()->text().empty();
                }, 5);
        }
        return false;
    }
};

// For each breakage the page is brought to its request on a working service, the service is
// broken, and the person asks. After the message the service is restored and the same person tries
// again.
TEST_P(TravelFailureTest, TheUserIsToldAndTryingAgainShowsTheData) {
    const Asker& asker = GetParam();
    for (const auto& breakage : kBreakages) {
        SCOPED_TRACE(breakage.name);
        nav()->popToRootViewController(false);
        restoreService();
        ASSERT_TRUE(prepare(asker.page)) << screen();
        // nothing the page asks is answered from memory
        DataCacheManager::getInstance().idleAll();
        // Cleared after prepare(), which uses the app and may have shown something. The message
        // awaited below then belongs to the broken request.
        ToastView::me()->hidden();
        // The service is broken only now because prepare() needs it working. For Details it even
        // uses the action about to be broken, to load the album.
        breakage.apply(standin(), asker.action);

        ASSERT_TRUE(ask(asker.page)) << screen();
        // The page is noted after the request was made, since asking may itself have pushed it.
        const auto page = top();
        ASSERT_TRUE(waitFor([] { return toast() == qy::kRequestFailed; }, breakage.within)) << screen();
        driver().advance(1.0);
        EXPECT_FALSE(busyShown());
        EXPECT_EQ(top(), page) << "the page stays open";

        restoreService();
        ToastView::me()->hidden();
        ASSERT_TRUE(retry(asker.page)) << screen();
        EXPECT_TRUE(shows(asker.page)) << screen();
        driver().runUntilIdle();
        EXPECT_EQ(toast(), "");
    }
}

// The answer comes as a failure after the page has gone, and there must be no message about a page
// the person has already left.
TEST_P(TravelFailureTest, APageClosedBeforeItsAnswerShowsNothing) {
    const Asker& asker = GetParam();
    const std::pair<const char*, standin::Fault> lates[] = {
        {"failure", standin::Fault{.dropConnection = true, .hold = true}},
        {"unreadable reply", standin::Fault{.notJson = true, .hold = true}}};
    for (const auto& [name, fault] : lates) {
        SCOPED_TRACE(name);
        nav()->popToRootViewController(false);
        restoreService();
        // Requests of the round before are forgotten, so that they cannot be taken for those of
        // this round.
        standin().clearRequests();
        ASSERT_TRUE(prepare(asker.page)) << screen();
        DataCacheManager::getInstance().idleAll();
        ToastView::me()->hidden();
        standin().setFault(asker.action, fault);
        ASSERT_TRUE(ask(asker.page)) << screen();
        // Leaving the page before the request is held would test a request that was perhaps never
        // sent. From here the order is fixed: leave, release, let everything settle, then look for
        // a message.
        ASSERT_TRUE(waitForHeld(asker.action));
        nav()->popToRootViewController(false);
        standin().releaseReplies(asker.action);
        settle();
        EXPECT_EQ(toast(), "");
    }
}

// Each entry runs both tests under its own name, which has to be unique and made of letters,
// digits or underscores. A further page needs an enumerator, a case in prepare(), ask(), retry()
// and shows(), and a line here; a missing case returns false and fails the test.
INSTANTIATE_TEST_SUITE_P(Pages, TravelFailureTest,
                         ::testing::Values(Asker{"VehicleTypes", Asking::VehicleTypes, "zcsys/getCXSort"},
                                           Asker{"Vehicles", Asking::Vehicles, "zcsys/getCXInfoList"},
                                           Asker{"Album", Asking::Album, "zcsys/getCXInfo"},
                                           Asker{"Details", Asking::Details, "zcsys/getCXInfo"},
                                           Asker{"ServiceItems", Asking::ServiceItems, "zcsys/getZCSort"},
                                           Asker{"ServiceItemText", Asking::ServiceItemText, "zcsys/getZCInfo"}),
                         [](const ::testing::TestParamInfo<Asker>& info) { return std::string(info.param.name); });

}  // namespace
