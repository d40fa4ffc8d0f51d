// The charter and rental section over the stand-in, and the repair, welfare, shop and travel
// pages, as a person reaches them.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/QyLang.h"
#include "net/DataCacheManager.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PageControl.h"
#include "platform/view/TabBarController.h"
#include "standin/StandinServer.h"
#include "tests/harness/AppTest.h"
#include "travel/RentCells.h"
#include "travel/RentPages.h"
#include "travel/ServicePages.h"
#include "ui/LoadingView.h"

using namespace platform;
using namespace qy;

namespace {

class TravelTest : public qy::testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qy::standin::installZcsys(standin());
        launch();
    }

    std::shared_ptr<NavigationController> nav() const { return sharedAppDelegate()->navigationController(); }
    std::shared_ptr<ViewController> top() const { return nav()->topViewController(); }

    template <class Page>
    std::shared_ptr<Page> open(const std::string& name) {
        // The same name serves as class and nib name. A page of another type gives null and is not
        // pushed; otherwise the second that follows lets the animated push finish before the
        // caller touches the page.
        auto page = std::dynamic_pointer_cast<Page>(QyLang::loadNib(name, name));
        if (!page) return nullptr;
        nav()->pushViewController(page, true);
        driver().advance(1.0);
        return page;
    }

    // The vehicle types tab of a freshly opened rental section, with its types shown.
    std::shared_ptr<BusTypeViewController> openTypes() {
        // Null means that a step failed: the section, the tap on its tab, or the arrival of all
        // three types. Callers assert on it before going on.
        auto section = open<RentMainViewController>("RentMainViewController");
        if (!section || !driver().tap("车型")) return nullptr;
        auto types = std::dynamic_pointer_cast<BusTypeViewController>(section->selectedViewController());
        if (!types || !waitFor([&] { return types->cxRecords().count() == 3; })) return nullptr;
        return types;
    }

    std::vector<std::string> vehicleTitles(const std::shared_ptr<BusTypeViewController>& page) {
        std::vector<std::string> out;
        for (const auto& v : page->cxLists().items()) out.push_back(v["title"].stringValue());
        return out;
    }

    // One shared indicator serves all pages, so it is showing exactly when it sits in some view.
    static bool busyShown() { return LoadingView::shareInstance()->superview() != nullptr; }
};

TEST_F(TravelTest, TypesMakeAButtonStripAndEachTypeListsItsVehiclesFromMemoryOnTheSecondVisit) {
    auto types = openTypes();
    ASSERT_TRUE(types) << screen();
    EXPECT_EQ(sharedAppDelegate()->navigationController()->topViewController()->title(), "车型信息");
    const auto& buttons = types->scrollView()->subviews();
    ASSERT_EQ(buttons.size(), 3u);
    // Each button is 70 wide and starts 73 after the one before, which leaves a gap of 3: the
    // third starts at 146. Three steps of 73 give the content width of 219. The tag is the
    // button's index.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->frame(), Rect(73.0 * double(i), 2, 70, 40));
        EXPECT_EQ(buttons[i]->tag(), int(i));
    }
    EXPECT_EQ(types->scrollView()->contentSize().width, 219);

    ASSERT_TRUE(driver().tap("大巴"));
    EXPECT_EQ(types->cxLists().count(), 0u) << "emptied until the answer comes";
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 2; })) << screen();
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"宇通 49 座大巴", "金龙 55 座大巴"}));
    ASSERT_TRUE(driver().tap("中巴"));
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 1; }));

    // back to a type asked before: answered inside the tap, nothing sent
    const size_t sent = standin().requestsFor("zcsys/getCXInfoList").size();
    ASSERT_TRUE(driver().tap("大巴"));
    // Compared at once, without a wait: the list has to be filled within the tap itself. As
    // nothing new was sent, the last request is still the one for 中巴, with classid 20.
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"宇通 49 座大巴", "金龙 55 座大巴"}));
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfoList").size(), sent);
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfoList").back().field("classid"), "20");
}

TEST_F(TravelTest, ALateListForATypeChosenBeforeIsDropped) {
    auto types = openTypes();
    ASSERT_TRUE(types);
    standin::Fault slow;
    slow.delaySeconds = 1.0;
    standin().setFault("zcsys/getCXInfoList", slow);
    ASSERT_TRUE(driver().tap("大巴"));
    ASSERT_TRUE(waitForRequests("zcsys/getCXInfoList", 1));
    standin().clearFaults();
    ASSERT_TRUE(driver().tap("商务车"));
    ASSERT_TRUE(waitFor([&] { return types->cxLists().count() == 1; }));
    // the slow answer for 大巴 arrives afterwards and changes nothing
    waitFor([] { return DataCacheManager::getInstance().inFlightCount() == 0; }, 5);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(vehicleTitles(types), (std::vector<std::string>{"别克 GL8 商务车"}));
    EXPECT_EQ(types->selectedCx()["classname"], Value("商务车"));
}

TEST_F(TravelTest, TheAlbumPagesThroughItsPhotosAndItsDotsFollow) {
    auto types = openTypes();
    ASSERT_TRUE(types);
    // One vehicle each with several photos, a single one and none. Dots are shown only when there
    // is more than one page to turn.
    struct Case { const char* type; int row; size_t photos; bool dots; };
    const Case cases[] = {{"大巴", 0, 3, true}, {"大巴", 1, 1, false}, {"商务车", 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " row " + std::to_string(c.row));
        ASSERT_TRUE(driver().tap(c.type));
        // Row 1 can be tapped only once two vehicles are listed, so the count must exceed the row.
        ASSERT_TRUE(waitFor([&] { return types->cxLists().count() > size_t(c.row); }));
        ASSERT_TRUE(driver().tapRow(0, c.row)) << screen();
        driver().advance(1.0);
        auto album = std::dynamic_pointer_cast<PhotosViewController>(top());
        ASSERT_TRUE(album);
        EXPECT_EQ(album->title(), "车型相册");
        // An empty array is also an answer. Waiting for an array, and not for photos, lets the
        // vehicle without any pass.
        ASSERT_TRUE(waitFor([&] { return album->imageUrls().isArray(); }));
        EXPECT_EQ(album->imageUrls().count(), c.photos);
        EXPECT_EQ(album->pageControl()->isHidden(), !c.dots);
        // one frame per photo, or the default picture alone
        EXPECT_EQ(album->scrollView()->subviews().size(), std::max<size_t>(c.photos, 1));
        // A page is 320 wide, so three photos make 960. Without photos the width is 0, though the
        // default picture is still there as the one subview.
        EXPECT_EQ(album->scrollView()->contentSize().width, 320.0 * double(c.photos));
        if (c.photos == 0) {
            auto placeholder = std::dynamic_pointer_cast<ImageView>(album->scrollView()->subviews()[0]);
            ASSERT_TRUE(placeholder);
            EXPECT_TRUE(placeholder->image());
        }
        if (c.photos == 3) {
            EXPECT_EQ(album->pageControl()->numberOfPages(), 3);
            // 640 is two pages of 320, which puts the third photo in view: page 2, counted from 0.
            ASSERT_TRUE(driver().scroll(album->scrollView(), Point{640, 0}));
            driver().advance(1.0);
            EXPECT_EQ(album->pageControl()->currentPage(), 2);
        }
        // The next case taps a type again, so the album has to be gone first.
        ASSERT_TRUE(driver().goBack());
        driver().advance(1.0);
    }
}

TEST_F(TravelTest, DetailsShowFourRowsAndOpenTheAlbumOnlyWhenThereArePhotos) {
    auto details = open<BusTypePsViewController>("BusTypePsViewController");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title(), "详情信息");
    // The page is already on screen when it is given its vehicle; setting it is what makes the
    // page ask for the details, by title.
    details->setCxListInfo(Value::dictionary({{"title", "宇通 49 座大巴"}}));
    ASSERT_TRUE(waitForText("28 升/百公里")) << screen();
    EXPECT_EQ(standin().requestsFor("zcsys/getCXInfo").back().field("title"), "宇通 49 座大巴");
    for (const char* shown : {"标题:", "宇通 49 座大巴", "行李舱:", "6 立方米", "燃料种类:", "柴油"})
        EXPECT_TRUE(driver().findText(shown)) << shown;
    ASSERT_TRUE(driver().tap("查看相册"));
    driver().advance(1.0);
    auto album = std::dynamic_pointer_cast<PhotosViewController>(top());
    ASSERT_TRUE(album);
    EXPECT_EQ(album->imageUrls().count(), 3u);
    ASSERT_TRUE(driver().goBack());
    driver().advance(1.0);

    // a vehicle the service does not know: captions only, and no album to open
    details->setCxListInfo(Value::dictionary({{"title", "没有这辆车"}}));
    // The page still holds the first vehicle's values, so the test waits for them to go and then
    // lets pending work finish before it reads all four rows.
    ASSERT_TRUE(waitFor([&] { return details->valueForRow(0).empty(); }));
    RunLoop::main().runUntilIdle();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(details->valueForRow(row), "") << row;
    EXPECT_TRUE(driver().findText("油耗:"));
    // The button can still be tapped, but the details page must stay on top.
    ASSERT_TRUE(driver().tap("查看相册"));
    driver().advance(1.0);
    EXPECT_EQ(top(), details);
}

TEST_F(TravelTest, ServiceItemsFitTheirTableAndOpenTheirText) {
    auto items = open<ProViewController>("ProViewController");
    ASSERT_TRUE(items);
    ASSERT_TRUE(waitFor([&] { return items->zcEntities().count() == 3; }));
    driver().advance(0.5);
    EXPECT_EQ(items->tableView()->frame().height(), 131);
    EXPECT_TRUE(driver().findText("会议接待，机场接送"));
    ASSERT_TRUE(driver().tapRow(0, 0));
    driver().advance(1.0);
    auto item = std::dynamic_pointer_cast<ProContentViewController>(top());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "服务项目");
    // The text comes from a request of its own, sent with the item's name as classname, so it is
    // not there as soon as the page opens.
    ASSERT_TRUE(waitFor([&] { return !item->label2()->text().empty(); }));
    EXPECT_EQ(item->label1()->text(), "旅游包车");
    EXPECT_EQ(standin().requestsFor("zcsys/getZCInfo").back().field("classname"), "旅游包车");
    // the text's label is as tall as its text, plus 10
    EXPECT_GT(item->label2()->frame().height(), 40);
}

TEST_F(TravelTest, ADeadServiceOrAReplyOfAnyShapeLeavesThePagesEmptyAndTheIndicatorHidden) {
    standin::Fault drop;
    drop.dropConnection = true;
    // Both lists fail from the start, as the faults are set before the section is opened.
    for (const char* action : {"zcsys/getCXSort", "zcsys/getZCSort"}) standin().setFault(action, drop);
    auto section = open<RentMainViewController>("RentMainViewController");
    ASSERT_TRUE(section);
    ASSERT_TRUE(driver().tap("车型"));
    ASSERT_TRUE(waitForRequests("zcsys/getCXSort", 1));
    // Waits for the dropped request to be given up, then allows time for the indicator to go, so
    // that what is checked is the state after the failure.
    waitFor([] { return DataCacheManager::getInstance().inFlightCount() == 0; }, 5);
    driver().advance(1.0);
    auto types = std::dynamic_pointer_cast<BusTypeViewController>(section->selectedViewController());
    ASSERT_TRUE(types);
    EXPECT_EQ(types->cxRecords().count(), 0u);
    EXPECT_TRUE(types->scrollView()->subviews().empty());
    EXPECT_FALSE(busyShown());
    // From here on the service answers again; with the faults still set, the shapes below would
    // never reach the page.
    standin().clearFaults();
    nav()->popToRootViewController(false);

    // shapes a service might answer: the section shows nothing it cannot read
    struct Shape { const char* what; Value result; };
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
        driver().advance(1.0);
        // Two is the length of the list of texts, the longest list sent here. The page may keep
        // its entries but must not make up more, and it must get through each shape with the
        // indicator hidden.
        EXPECT_LE(items->zcEntities().count(), 2u);
        EXPECT_FALSE(busyShown());
        nav()->popToRootViewController(false);
        // The next pass waits for one request; one left over from this pass would satisfy that
        // wait too early.
        standin().clearRequests();
    }
}

TEST_F(TravelTest, RepairKeepsItsTitleAcrossTabsAndTheShopStartsByTheSystemVersion) {
    auto repair = open<RepairMainViewController>("RepairMainViewController");
    ASSERT_TRUE(repair);
    EXPECT_EQ(repair->title(), "晴屿e修");
    ASSERT_TRUE(driver().tap("服务承诺")) << screen();
    // The section's own title must stay when another tab is chosen.
    EXPECT_EQ(repair->title(), "晴屿e修");
    EXPECT_TRUE(driver().findText("一、明码标价，先报价后维修。", false) || driver().findText("服务承诺"));

    struct Case { const char* version; double top; };
    // Of these versions only 7.1 starts the shop 64 down. "10.0" shows that the version is not
    // compared as plain text, where it would sort before "7.1"; an empty version is treated like
    // the newer ones and gives 0.
    for (const auto& c : {Case{"7.1", 64}, Case{"8.0", 0}, Case{"10.0", 0}, Case{"", 0}})
        EXPECT_EQ(ShopViewController::topFor(c.version), c.top) << c.version;
}

}  // namespace
