/*
 * Runs the rental section from its tab bar down to a vehicle's details and a service item's text.
 * A page that needs data makes a RentWebServiceAsk, names its action and delegate, and asks
 * through the cache; requestJsonFinished then checks that the reply belongs to the page, stores
 * the result and refreshes the views. Records move on through setters called after the push: a
 * vehicle to the album, from there to the details, and the pictures to a new album. Vehicle lists
 * take another way, through a VehicleListReceiver that remembers the type asked for.
 */
#include "travel/RentPages.h"

#include <algorithm>

#include "app/QyLang.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/draw/Image.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "platform/view/TextMetrics.h"
#include "travel/GetZCSortParam.h"
#include "travel/RentCells.h"
#include "travel/TravelPageHelpers.h"
#include "ui/BackViewHelper.h"
#include "ui/LoadingView.h"
#include "ui/MkqImageView.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

namespace {

constexpr const char* kBusy = "通讯中，请稍候...";

// A vehicle picture frame, showing the section's own picture until (or unless) a photo loads.
std::shared_ptr<MkqImageView> photoView(double x, bool placeholderOnly = false) {
    // Only x varies, so an album lays its pictures side by side by stepping x by 320, the width of
    // a frame.
    auto image = std::make_shared<MkqImageView>(Rect(x, 60, 320, 200));
    // A lone placeholder is centred at its own size instead of being scaled to the frame.
    if (placeholderOnly) image->setContentMode(ContentMode::Center);
    image->setDefaultImage(Image::named("kel_rent.png"));
    return image;
}

// "result" "array" of a reply; anything that is not a list counts as none.
Value resultArray(const Value& json) {
    // A reply without an envelope gives a null Value, just like one whose "array" is missing or no
    // list, so callers have a single empty case.
    auto envelope = ServiceResponse::initWithJson(json);
    if (!envelope) return {};
    Value list = envelope->result()["array"];
    return list.isArray() ? list : Value();
}

// Hands out the result without checking its shape; callers test the keys they need.
Value resultOf(const Value& json) {
    auto envelope = ServiceResponse::initWithJson(json);
    return envelope ? envelope->result() : Value();
}

// A list the pages can show: every element a record.
bool isListOfRecords(const Value& list) {
    // A null Value fails here while an empty list passes, as all_of holds for no elements. A
    // service that has nothing to offer is therefore not reported as an unreadable reply.
    if (!list.isArray()) return false;
    const auto& items = list.items();
    return std::all_of(items.begin(), items.end(), [](const Value& v) { return v.isDict(); });
}

// The one vehicle record of a details reply. It comes as a list holding one record; a record
// on its own reads the same, and anything else has none.
Value detailsOf(const Value& cxInfo) {
    if (!cxInfo.has("array")) return {};
    Value details = cxInfo["array"];
    // A list of two records yields the first and an empty list none; the isDict test below also
    // turns a list of plain texts into none.
    if (details.isArray()) details = details.count() > 0 ? details[size_t(0)] : Value();
    return details.isDict() ? details : Value();
}

// A cell of the given interface file, reused by its file name.
template <class Cell>
std::shared_ptr<Cell> cellFrom(const std::shared_ptr<TableView>& table, const std::string& file) {
    // Asks for the identifier that is set below on a new cell. Without that setting no cell would
    // be found again and rows would keep being built from the interface file.
    if (auto reused = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCell(file))) return reused;
    // Null when the file's first object is not a Cell; the callers then give the table a plain
    // cell.
    auto cell = std::dynamic_pointer_cast<Cell>(InterfaceFile::firstTopLevelObject(file).view);
    if (cell) cell->setReuseIdentifier(file);
    return cell;
}

template <class Page>
void setBackItem(Page& page, void (Page::*action)(const std::shared_ptr<View>&)) {
    // The page owns its navigation item and, through it, this closure; a strong pointer here would
    // keep the page alive after it is popped.
    std::weak_ptr<ViewController> weak = page.weak_from_this();
    page.navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak, action] {
        // The action gets a null sender, so a method used with setBackItem must not read it.
        if (auto self = std::dynamic_pointer_cast<Page>(weak.lock())) ((*self).*action)(nullptr);
    }));
}

// Pushes on the tab bar's navigation stack, or on the page's own when no tab bar shows it.
void pushFrom(BaseTabViewController& page, const std::shared_ptr<ViewController>& next) {
    if (!next) return;
    // With neither a tab bar nor a navigation controller around, the call has no effect.
    if (page.tabBarController()) {
        page.pushViewController(next);
    } else if (auto nav = page.navigationController()) {
        nav->pushViewController(next, true);
    }
}

void setLeftButtonHidden(const std::shared_ptr<TabBarController>& tabBar, bool hidden) {
    if (!tabBar) return;
    // An item without a custom view stays as it is. The button belongs to the tab bar and is
    // shared by its tabs: what one tab hides stays hidden until another shows it.
    if (auto left = tabBar->navigationItem()->leftBarButtonItem(); left && left->customView())
        left->customView()->setHidden(hidden);
}

// Receives the vehicles of one type and hands them on only while that type is the chosen one.
class VehicleListReceiver : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    // The page is held weakly because it keeps its receiver in m_listReceiver; strong pointers
    // both ways would keep both alive. The classid stays that of the ask when the page's choice
    // moves on.
    VehicleListReceiver(std::weak_ptr<BusTypeViewController> page, Value classid)
        : m_page(std::move(page)), m_classid(std::move(classid)) {}
    void requestJsonFinished(const Value& json, const std::string&) override {
        if (auto page = m_page.lock()) page->vehiclesArrived(m_classid, json);
    }
    // A failure carries its type too, so that vehiclesFailed can tell whose it is.
    void requestError(const ServiceError& error, const std::string&) override {
        if (auto page = m_page.lock()) page->vehiclesFailed(m_classid, error);
    }

private:
    std::weak_ptr<BusTypeViewController> m_page;
    Value m_classid;
};

}  // namespace

// ---- tab bar

QY_BINDINGS(RentMainViewController) { return Table(); }

void RentMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    std::vector<std::shared_ptr<ViewController>> pages;
    // A page the registry cannot make is left out, so the bar may hold fewer than two; that is why
    // it is tested for being empty before its front is taken.
    for (const char* name : {"MyRentViewController", "BusTypeViewController"})
        if (auto page = ClassRegistry::shared().createViewController(name, name)) pages.push_back(page);
    setViewControllers(std::move(pages));
    auto self = std::static_pointer_cast<RentMainViewController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(self));
    // Has to come before the first tab's onSelected, which puts its own title on this tab bar:
    // MyRentViewController turns "我的" into "晴屿e旅-包车租车".
    setTitle("我的");
    // No tap has chosen the tab shown at the start, so it is told here what later tabs learn
    // through tabBarControllerDidSelect.
    if (!viewControllers().empty())
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(viewControllers().front())) first->onSelected(self);
}

void RentMainViewController::tabBarControllerDidSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    // The page's title is the fallback; onSelected may replace it, as the vehicle types page does
    // from "车型" to "车型信息". In the other order the tab's own wording would be lost.
    setTitle(vc->title());
    if (auto tab = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        tab->onSelected(std::static_pointer_cast<TabBarController>(shared_from_this()));
}

// ---- "我的"

QY_BINDINGS(MyRentViewController) { return Table(); }

MyRentViewController::MyRentViewController() : BaseTabViewController("MyRentViewController") {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "我的", 0));
}

void MyRentViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("我的");
}

void MyRentViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("晴屿e旅-包车租车");
    // Counterpart of setLeftButtonHidden in the other tabs: they hide the shared button, so this
    // tab has to bring it back when it is chosen.
    showBackOnTabBar(*this, tabBar);
}

// ---- vehicle types

QY_BINDINGS(BusTypeViewController) {
    return Table().outlet("scrollView", &Self::m_scrollView).outlet("tableView", &Self::m_tableView);
}

BusTypeViewController::BusTypeViewController() : BaseTabViewController("BusTypeViewController") {
    setTitle("车型");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", "车型", 1));
}

void BusTypeViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BusTypeViewController>(shared_from_this());
    if (m_tableView) {
        grow(m_tableView, extraHeight());
        // The page owns both the table and the ask below, so they get weak pointers back to it;
        // shared ones would form a cycle.
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    m_cxSortAsk = std::make_shared<RentWebServiceAsk>();
    m_cxSortAsk->setAction("getCXSort");
    m_cxSortAsk->setDelegate(std::weak_ptr<HttpServiceDelegate>(self));
    LoadingView::showImage(nullptr, kBusy, false);
    // Asks for the types only. Vehicles are asked for once a type button leads to setSelectedCx,
    // so the table starts empty.
    m_cxSortAsk->asynAskFromCached(Value::dictionary());
}

void BusTypeViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("车型信息");
    setLeftButtonHidden(tabBar, true);
}

// Keeps records and buttons in step: a button's tag is its index in m_cxRecords, so both are
// replaced together. An empty or unreadable list still removes the old buttons, which would
// otherwise point at records that are gone.
void BusTypeViewController::setCxRecords(const Value& records) {
    m_cxRecords = records;
    if (!m_scrollView) return;
    // Walks a copy of the subviews, because removing one changes the scroll view's own list.
    for (auto sub : std::vector<std::shared_ptr<View>>(m_scrollView->subviews())) sub->removeFromSuperview();
    if (!records.isArray() || records.count() == 0) return;
    std::weak_ptr<BusTypeViewController> weak = std::static_pointer_cast<BusTypeViewController>(shared_from_this());
    const auto& types = records.items();
    for (size_t i = 0; i < types.size(); ++i) {
        // Buttons are 70 wide with a gap of 3: the third, i = 2, starts at 146.
        auto button = std::make_shared<Button>(Rect(73.0 * double(i), 2, 70, 40));
        button->setBackgroundColor(Color::clear());
        button->titleLabel()->setFont(Font::boldSystem(13));
        button->setTitle(textOf(types[i]["classname"]));
        button->setTitleColor(Color::white());
        button->setTag(int(i));
        // The page's scroll view owns the button, so a strong capture would keep the page alive.
        button->addTarget(nullptr, [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->onSelectCx(sender);
        }, TouchUpInside, "onSelectCx:");
        m_scrollView->addSubview(button);
    }
    Size size = m_scrollView->contentSize();
    // Five types need 73 * 5 = 365 points of width; the height is kept as it was.
    m_scrollView->setContentSize(Size{73.0 * double(types.size()), size.height});
}

void BusTypeViewController::onSelectCx(const std::shared_ptr<View>& sender) {
    // Turns the tag back into a record; a tag outside the present list is ignored.
    if (!sender || sender->tag() < 0 || size_t(sender->tag()) >= m_cxRecords.count()) return;
    setSelectedCx(m_cxRecords[size_t(sender->tag())]);
}

// The order matters. The choice is stored first, as answers are compared with m_selectedCx. The
// old vehicles are cleared before the ask, so they do not stand under the new type while it waits,
// and an answer given at once is not wiped. Choosing the same type again clears and asks again.
void BusTypeViewController::setSelectedCx(const Value& type) {
    m_selectedCx = type;
    // One ask serves all types; from one choice to the next only its delegate and the classid
    // change.
    if (!m_cxListAsk) {
        m_cxListAsk = std::make_shared<RentWebServiceAsk>();
        m_cxListAsk->setAction("getCXInfoList");
    }
    // Each ask reports to a receiver of its own, which knows the type it was for: a late
    // answer for a type chosen before is dropped instead of filling this type's list.
    m_listReceiver = std::make_shared<VehicleListReceiver>(
        std::static_pointer_cast<BusTypeViewController>(shared_from_this()), type["classid"]);
    m_cxListAsk->setDelegate(m_listReceiver);
    setCxLists(Value());
    m_cxListAsk->asynAskFromCached(Value::dictionary({{"classid", type["classid"]}}));
}

void BusTypeViewController::vehiclesArrived(const Value& classid, const Value& json) {
    // With type A and then B chosen, A's late reply still carries A's classid, fails this test and
    // leaves B's list untouched.
    if (!replyReachesPage(*this) || classid != m_selectedCx["classid"]) return;
    const Value vehicles = resultArray(json);
    setCxLists(vehicles);
    // A reply without a list has by now emptied the table; the report comes on top of that.
    if (!isListOfRecords(vehicles)) replyUnreadable("vehicles", json, m_cxListAsk);
}

void BusTypeViewController::vehiclesFailed(const Value& classid, const ServiceError& error) {
    // the failure of a type chosen before says nothing about the one shown now
    if (classid != m_selectedCx["classid"]) return;
    askFailed(*this, "vehicles", error);
}

// The one place that changes m_cxLists. The reload that goes with it keeps the table from asking
// for rows of the former list.
void BusTypeViewController::setCxLists(const Value& vehicles) {
    m_cxLists = vehicles;
    if (m_tableView) m_tableView->reloadData();
}

void BusTypeViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Only a reply to getCXSort may fill the type buttons; vehicles come in through
    // vehiclesArrived.
    if (!replyReachesPage(*this) || !isReplyTo(address, "zcsys", "getCXSort")) return;
    Log::debug("rent", "vehicle types: " + json.description());
    const Value types = resultArray(json);
    setCxRecords(types);
    if (!isListOfRecords(types)) replyUnreadable("vehicle types", json, m_cxSortAsk);
}

void BusTypeViewController::requestError(const ServiceError& error, const std::string&) {
    askFailed(*this, "vehicle types", error);
}

int BusTypeViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_cxLists.count());
}

std::shared_ptr<TableViewCell> BusTypeViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                          const IndexPath& indexPath) {
    auto cell = cellFrom<CxListCell>(table, "CxListCell");
    if (!cell) return std::make_shared<TableViewCell>();
    // Relies on the row being below the count given above, which holds as long as the list changes
    // only together with a reload.
    cell->setCxInfo(m_cxLists[size_t(indexPath.row)]);
    return cell;
}

void BusTypeViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    // As size_t a negative row becomes huge, so it is refused along with one past the end.
    if (size_t(indexPath.row) >= m_cxLists.count()) return;
    const Value vehicle = m_cxLists[size_t(indexPath.row)];
    auto album = std::dynamic_pointer_cast<PhotosViewController>(QyLang::loadNib("PhotosViewController", "PhotosViewController"));
    if (!album) return;
    // The album is pushed before it gets its vehicle: pictures are drawn only into a bound scroll
    // view, and its viewDidLoad does not draw pictures set earlier.
    pushFrom(*this, album);
    album->setCxListInfo(vehicle);
}

// ---- photo album

QY_BINDINGS(PhotosViewController) {
    return Table().outlet("scrollView", &Self::m_scrollView).outlet("pageControl", &Self::m_pageControl);
}

void PhotosViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setBackItem(*this, &PhotosViewController::back);
    setTitle("车型相册");
    if (m_pageControl) {
        Rect f = m_pageControl->frame();
        m_pageControl->setFrame(Rect(f.x(), f.y() + extraHeight(), f.width(), f.height()));
    }
    if (m_scrollView) {
        m_scrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<PhotosViewController>(shared_from_this())));
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto details = std::make_shared<BarButtonItem>("详情", BarButtonItemStyle::Bordered);
    // The page owns this item through its navigation item, hence the weak pointer; once the page
    // is gone the action does nothing.
    details->setTarget(nullptr, [weak](const std::shared_ptr<BarButtonItem>&) {
        if (auto self = std::dynamic_pointer_cast<PhotosViewController>(weak.lock())) self->showDetails();
    }, "showDetails");
    navigationItem()->setRightBarButtonItem(details);
}

void PhotosViewController::setCxListInfo(const Value& vehicle) {
    m_cxListInfo = vehicle;
    // Made on first use and then kept: a second vehicle reuses the ask with its action and
    // delegate.
    if (!m_cxInfoAsk) {
        m_cxInfoAsk = std::make_shared<RentWebServiceAsk>();
        m_cxInfoAsk->setAction("getCXInfo");
        m_cxInfoAsk->setDelegate(std::weak_ptr<HttpServiceDelegate>(std::dynamic_pointer_cast<HttpServiceDelegate>(shared_from_this())));
    }
    LoadingView::showImage(nullptr, kBusy, false);
    // The album sends the classid, while the details page sends the title to the same action. The
    // reply is read for "pics" here and for "array" there.
    m_cxInfoAsk->asynAskFromCached(Value::dictionary({{"classid", vehicle["classid"]}}));
}

void PhotosViewController::setImageUrls(const Value& pictures) {
    // Null means no change and leaves the shown pictures alone; an empty list replaces them with
    // the default picture.
    if (pictures.isNull()) return;
    // a list of something else counts as an album without photos
    m_imageUrls = pictures.isArray() ? pictures : Value::array();
    if (!m_scrollView) return;
    for (auto sub : std::vector<std::shared_ptr<View>>(m_scrollView->subviews())) sub->removeFromSuperview();
    double x = 0;
    for (const auto& picture : m_imageUrls.items()) {
        // Three pictures stand at x = 0, 320 and 640 and make the content 960 wide, so one picture
        // fills one page of 320.
        auto image = photoView(x);
        image->setImageURL(textOf(picture["pic"]));
        m_scrollView->addSubview(image);
        x += 320;
    }
    if (m_imageUrls.count() == 0) {
        // nothing to page through: the default picture, and no dots
        m_scrollView->addSubview(photoView(0, true));
    }
    if (m_pageControl) {
        m_pageControl->setHidden(m_imageUrls.count() < 2);
        if (m_imageUrls.count() >= 2) m_pageControl->setNumberOfPages(int(m_imageUrls.count()));
        m_pageControl->setCurrentPage(0);
    }
    Size size = m_scrollView->contentSize();
    // Without pictures the width is 0, so the default picture adds nothing to scroll to.
    m_scrollView->setContentSize(Size{320.0 * double(m_imageUrls.count()), size.height});
}

void PhotosViewController::scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& sv) {
    if (!m_pageControl || !sv || m_pageControl->numberOfPages() <= 1) return;
    // The cast drops the fraction: an offset of 640 gives page 2, counted from 0, and 500 gives
    // page 1.
    m_pageControl->setCurrentPage(int(sv->contentOffset().x / 320.0));
}

void PhotosViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!replyReachesPage(*this) || !isReplyTo(address, "zcsys", "getCXInfo")) return;
    Log::debug("rent", "album: " + json.description());
    m_cxInfo = resultOf(json);
    const Value pics = m_cxInfo["pics"];
    // setImageUrls ignores null, so missing pictures are passed as an empty list; otherwise the
    // default picture would not appear.
    setImageUrls(pics.isArray() ? pics : Value::array());
    if (!isListOfRecords(pics)) replyUnreadable("album", json, m_cxInfoAsk);
}

void PhotosViewController::requestError(const ServiceError& error, const std::string&) {
    askFailed(*this, "album", error);
}

void PhotosViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

void PhotosViewController::showDetails() {
    auto nav = navigationController();
    // An album opened by seePhotos got pictures but no vehicle record, so its details button does
    // nothing.
    if (!nav || m_cxListInfo.isNull()) return;
    auto details = std::dynamic_pointer_cast<BusTypePsViewController>(
        ClassRegistry::shared().createViewController("BusTypePsViewController", "BusTypePsViewController"));
    if (!details) return;
    nav->pushViewController(details, true);
    details->setCxListInfo(m_cxListInfo);
}

// ---- vehicle details

QY_BINDINGS(BusTypePsViewController) {
    // The interface file reaches seePhotos by this action name, so the two have to agree.
    return Table().outlet("tableView", &Self::m_tableView).action("seePhotos:", &Self::seePhotos);
}

void BusTypePsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("详情信息");
    setBackItem(*this, &BusTypePsViewController::back);
    // Runs parallel to kKeys in valueForRow: row 2 shows "行李舱:" beside the value of xinglicang. A
    // caption added or moved here needs the same change there, and in the row limit.
    m_titleArray = {"标题:", "油耗:", "行李舱:", "燃料种类:"};
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<BusTypePsViewController>(shared_from_this())));
    }
}

void BusTypePsViewController::setCxListInfo(const Value& vehicle) {
    m_cxListInfo = vehicle;
    if (!m_cxInfoAsk) {
        m_cxInfoAsk = std::make_shared<RentWebServiceAsk>();
        m_cxInfoAsk->setAction("getCXInfo");
        m_cxInfoAsk->setDelegate(std::weak_ptr<HttpServiceDelegate>(std::dynamic_pointer_cast<HttpServiceDelegate>(shared_from_this())));
    }
    LoadingView::showImage(nullptr, kBusy, false);
    m_cxInfoAsk->asynAskFromCached(Value::dictionary({{"title", vehicle["title"]}}));
}

// Works before the reply too: detailsOf finds no record in an empty m_cxInfo, and the row shows
// its caption without a value.
std::string BusTypePsViewController::valueForRow(int row) const {
    static const char* const kKeys[4] = {"title", "youhou", "xinglicang", "fueltype"};
    if (row < 0 || row > 3) return {};
    const Value details = detailsOf(m_cxInfo);
    return details.isDict() ? textOf(details[kKeys[row]]) : std::string();
}

std::shared_ptr<TableViewCell> BusTypePsViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                            const IndexPath& indexPath) {
    // A new cell is built for the row instead of a reused one, so no text of another row has to be
    // cleared. Tags 10 and 20 mark the caption and the value in the interface file.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(InterfaceFile::firstTopLevelObject("BusTypePsCell").view);
    if (!cell) return std::make_shared<TableViewCell>();
    const int row = indexPath.row;
    if (auto caption = std::dynamic_pointer_cast<Label>(cell->viewWithTag(10)))
        caption->setText(row >= 0 && size_t(row) < m_titleArray.size() ? m_titleArray[size_t(row)] : std::string());
    if (auto value = std::dynamic_pointer_cast<Label>(cell->viewWithTag(20))) value->setText(valueForRow(row));
    return cell;
}

void BusTypePsViewController::seePhotos(const std::shared_ptr<View>&) {
    const Value pics = m_cxInfo["pics"];
    // Nothing opens before the details have come or when they hold no pictures. The new album is
    // given the list directly and makes no ask.
    if (!pics.isArray() || pics.count() == 0) return;
    auto nav = navigationController();
    auto album = std::dynamic_pointer_cast<PhotosViewController>(QyLang::loadNib("PhotosViewController", "PhotosViewController"));
    if (!nav || !album) return;
    nav->pushViewController(album, true);
    album->setImageUrls(pics);
}

void BusTypePsViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!replyReachesPage(*this) || !isReplyTo(address, "zcsys", "getCXInfo")) return;
    Log::debug("rent", "details: " + json.description());
    m_cxInfo = resultOf(json);
    if (m_tableView) m_tableView->reloadData();
    // Tests the record the rows are read from, so a reply with pictures but no usable record is
    // still reported.
    if (detailsOf(m_cxInfo).isNull()) replyUnreadable("details", json, m_cxInfoAsk);
}

void BusTypePsViewController::requestError(const ServiceError& error, const std::string&) {
    askFailed(*this, "details", error);
}

void BusTypePsViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

// ---- service items

QY_BINDINGS(ProViewController) { return Table().outlet("tableView", &Self::m_tableView); }

ProViewController::ProViewController() : BaseTabViewController("ProViewController") {
    setTitle("项目");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_change_team.png", "jx_change_team_press.png", "项目", 2));
}

void ProViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ProViewController>(shared_from_this());
    m_rentAsk = std::make_shared<RentWebServiceAsk>();
    m_rentAsk->setAction("getZCSort");
    m_rentAsk->setDelegate(std::weak_ptr<HttpServiceDelegate>(self));
    LoadingView::showImage(nullptr, kBusy, false);
    m_rentAsk->asynAskFromCached(GetZCSortParam().param());
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        grow(m_tableView, extraHeight());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        // The reload makes the table ask for its count, and that question also sets its height.
        m_tableView->reloadData();
    }
}

void ProViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("包车租车");
    setLeftButtonHidden(tabBar, true);
}

void ProViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!replyReachesPage(*this) || !isReplyTo(address, "zcsys", "getZCSort")) return;
    // Stored before the reload, because the row methods read the list while the table rebuilds.
    m_zcEntities = resultArray(json);
    if (m_tableView) m_tableView->reloadData();
    if (!isListOfRecords(m_zcEntities)) replyUnreadable("service items", json, m_rentAsk);
}

void ProViewController::requestError(const ServiceError& error, const std::string&) {
    askFailed(*this, "service items", error);
}

int ProViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    const int rows = int(m_zcEntities.count());
    // the table is exactly as tall as its rows, plus 5 points
    if (table) {
        // Tied to the table's question for its count, so a reload is enough to refit it: no rows
        // give 5 points, four give 42 * 4 + 5 = 173. The 42 has to match the row height the table
        // uses.
        Rect f = table->frame();
        table->setFrame(Rect(f.x(), f.y(), f.width(), 42.0 * rows + 5));
    }
    return rows;
}

std::shared_ptr<TableViewCell> ProViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                      const IndexPath& indexPath) {
    auto cell = cellFrom<ProCell>(table, "ProCell");
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setZcInfo(m_zcEntities[size_t(indexPath.row)]);
    return cell;
}

void ProViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    if (size_t(indexPath.row) >= m_zcEntities.count()) return;
    const Value item = m_zcEntities[size_t(indexPath.row)];
    auto page = std::dynamic_pointer_cast<ProContentViewController>(
        QyLang::loadNib("ProContentViewController", "ProContentViewController"));
    if (!page) return;
    pushFrom(*this, page);
    page->setProInfo(item);
}

// ---- one service item

QY_BINDINGS(ProContentViewController) {
    return Table().outlet("label1", &Self::m_label1).outlet("label2", &Self::m_label2);
}

// Only prepares the ask; what to ask for is known once setProInfo brings the item, so that method
// sends it.
void ProContentViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setBackItem(*this, &ProContentViewController::back);
    setTitle("服务项目");
    m_ask = std::make_shared<RentWebServiceAsk>();
    m_ask->setAction("getZCInfo");
    m_ask->setDelegate(std::weak_ptr<HttpServiceDelegate>(std::dynamic_pointer_cast<HttpServiceDelegate>(shared_from_this())));
}

void ProContentViewController::setProInfo(const Value& item) {
    m_proInfo = item;
    view();  // the ask is made when the page loads
    // viewDidLoad makes m_ask; if it has not run, the item is stored and nothing is sent.
    if (!m_ask) return;
    GetZCSortParam param;
    // The item is named to the service by its classname. Neither label is filled from the record
    // itself; both wait for the reply.
    param.setClassname(textOf(item["classname"]));
    LoadingView::showImage(nullptr, kBusy, false);
    m_ask->asynAskFromCached(param.param());
}

void ProContentViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!replyReachesPage(*this) || !isReplyTo(address, "zcsys", "getZCInfo")) return;
    const Value result = resultOf(json);
    if (m_label1) m_label1->setText(textOf(result["classname"]));
    if (m_label2) {
        m_label2->setText(textOf(result["contents"]));
        Rect f = m_label2->frame();
        // Measures at the label's width, with 100000 as good as no limit on height: a text of 300
        // by 84 gives a label of 300 by 94. The text is set first, since the measure reads it back
        // from the label.
        Size fits = TextMetrics::measure(m_label2->text(), m_label2->font(), Size{f.width(), 100000}, m_label2->lineBreakMode());
        m_label2->setFrame(Rect(f.x(), f.y(), fits.width, fits.height + 10));
    }
    // Only "contents" decides whether the reply counts as readable; a missing classname is not
    // reported.
    if (!result.has("contents")) replyUnreadable("service item", json, m_ask);
}

void ProContentViewController::requestError(const ServiceError& error, const std::string&) {
    askFailed(*this, "service item", error);
}

void ProContentViewController::back(const std::shared_ptr<View>&) { popPage(*this); }

// The tabs and the details page are created by name through ClassRegistry, so they have to be
// registered to be found. A failed lookup drops the tab or leaves the details page unopened.
QY_REGISTER_VIEW_CONTROLLER(RentMainViewController)
QY_REGISTER_VIEW_CONTROLLER(MyRentViewController)
QY_REGISTER_VIEW_CONTROLLER(BusTypeViewController)
QY_REGISTER_VIEW_CONTROLLER(PhotosViewController)
QY_REGISTER_VIEW_CONTROLLER(BusTypePsViewController)
QY_REGISTER_VIEW_CONTROLLER(ProViewController)
QY_REGISTER_VIEW_CONTROLLER(ProContentViewController)

}  // namespace qy
