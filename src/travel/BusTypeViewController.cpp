/*
 * Shows a sideways strip of vehicle types above the vehicles of the chosen one. viewDidLoad asks
 * for the types, whose reply comes through requestJsonFinished to setCxRecords and becomes
 * buttons. A tap leads through onSelectCx to setSelectedCx, which empties the table and asks for
 * that type's vehicles; their reply goes to vehiclesArrived through the ask's own handler, not
 * through requestJsonFinished. Choosing a vehicle pushes its photo album.
 */
#include "travel/BusTypeViewController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/ReplyRoute.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "travel/PhotosViewController.h"
#include "travel/RentCells.h"
#include "travel/TravelPageHelpers.h"
#include "ui/QyLang.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(BusTypeViewController) {
    return Table().outlet("scrollView", &Self::m_scrollView).outlet("tableView", &Self::m_tableView);
}

BusTypeViewController::BusTypeViewController() {
    setTitle("车型");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", "车型", 1));
}

void BusTypeViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BusTypeViewController>(shared_from_this());
    // The scroll view and the table get weak references: the controller holds both through its
    // outlets, and a strong reference back would keep all of them alive.
    if (m_scrollView) m_scrollView->setDelegate(std::weak_ptr<ScrollViewDelegate>(self));
    if (m_tableView) {
        grow(m_tableView, extraHeight());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    m_cxSortAsk = std::make_shared<RentWebServiceAsk>();
    m_cxSortAsk->setAction("getCXSort");
    requests().sendCached(m_cxSortAsk, Value::dictionary(), dataAsk());
}

void BusTypeViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    // The bar is shared with the section's other tabs, so its title and left button are set again
    // whenever this tab is selected.
    tabBar->setTitle("车型信息");
    setLeftButtonHidden(tabBar, true);
}

namespace {
constexpr double kTypeStep = 73;  // a type's button and the gap after it
}  // namespace

void BusTypeViewController::setCxRecords(const Value& records) {
    m_cxRecords = records;
    if (!m_scrollView) return;
    // Old buttons have to go first: showTypesInView keeps a button whose tag is in range, so one
    // left over would show the old list's name. The subviews are copied because removing a view
    // changes the list being walked.
    for (auto sub : std::vector<std::shared_ptr<View>>(m_scrollView->subviews())) sub->removeFromSuperview();
    if (!records.isArray() || records.count() == 0) return;
    Size size = m_scrollView->contentSize();
    // The width covers every type although only some have buttons: 20 types give 1460, so the
    // strip can be moved to those still without one.
    m_scrollView->setContentSize(Size{kTypeStep * double(records.count()), size.height});
    showTypesInView();
}

void BusTypeViewController::scrollViewDidScroll(const std::shared_ptr<ScrollView>& sv) {
    // This object is the table's delegate as well, so only the strip's own movement is acted on.
    if (sv && sv == m_scrollView) showTypesInView();
}

void BusTypeViewController::showTypesInView() {
    if (!m_scrollView || !m_cxRecords.isArray()) return;
    const auto& types = m_cxRecords.items();
    const double left = m_scrollView->contentOffset().x, width = m_scrollView->bounds().width();
    // With left 200 and width 320, first is floor(2.74) - 1 = 1 and end is ceil(7.12) + 1 = 9, so
    // types 1 to 8 have buttons. Clamping at 0 comes before the cast, since a strip pulled past
    // its left edge gives a negative number.
    const size_t first = size_t(std::max(0.0, std::floor(left / kTypeStep) - 1));
    const size_t end = std::min(types.size(), size_t(std::max(0.0, std::ceil((left + width) / kTypeStep) + 1)));
    // When the strip lies far past its last type, end can be less than first; the unsigned
    // difference would then wrap to a huge size, so no flags are made and the loop below does not
    // run.
    std::vector<bool> shown(end > first ? end - first : 0, false);
    for (auto sub : std::vector<std::shared_ptr<View>>(m_scrollView->subviews())) {
        const size_t tag = size_t(std::max(0, sub->tag()));
        if (tag < first || tag >= end) sub->removeFromSuperview();
        else shown[tag - first] = true;
    }
    // The scroll view holds the buttons and they hold their handlers, so a strong pointer in a
    // handler would close a circle back to this controller.
    std::weak_ptr<BusTypeViewController> weak = std::static_pointer_cast<BusTypeViewController>(shared_from_this());
    for (size_t i = first; i < end; ++i) {
        if (shown[i - first]) continue;
        // Buttons are 70 wide in steps of 73, leaving a gap of 3: button 2 spans 146 to 216.
        auto button = std::make_shared<Button>(Rect(kTypeStep * double(i), 2, 70, 40));
        button->setBackgroundColor(Color::clear());
        button->titleLabel()->setFont(Font::boldSystem(13));
        button->setTitle(textOf(types[i]["classname"]));
        button->setTitleColor(Color::white());
        // The tag is the type's index in m_cxRecords; the in-view test above and onSelectCx both
        // depend on it.
        button->setTag(int(i));
        button->addTarget(nullptr, [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->onSelectCx(sender);
        }, TouchUpInside, "onSelectCx:");
        m_scrollView->addSubview(button);
    }
}

void BusTypeViewController::onSelectCx(const std::shared_ptr<View>& sender) {
    if (!sender || sender->tag() < 0 || size_t(sender->tag()) >= m_cxRecords.count()) return;
    setSelectedCx(m_cxRecords[size_t(sender->tag())]);
}

void BusTypeViewController::setSelectedCx(const Value& type) {
    // Set before the ask goes out, because vehiclesArrived and vehiclesFailed compare their
    // classid with this one.
    m_selectedCx = type;
    if (!m_cxListAsk) {
        m_cxListAsk = std::make_shared<RentWebServiceAsk>();
        m_cxListAsk->setAction("getCXInfoList");
    }
    // Clears the former type's vehicles at once. It has to come before the ask, or it could wipe
    // an answer that arrives quickly.
    setCxLists(Value());
    // Each ask knows the type it was for: a late answer for a type chosen before is dropped
    // instead of filling this type's list.
    PageAsk how{.busy = false};
    how.onReply = [this, classid = type["classid"]](const Value& json, const std::string&) { vehiclesArrived(classid, json); };
    how.onFailure = [this, classid = type["classid"]](const ServiceError& error, const std::string&) {
        vehiclesFailed(classid, error);
    };
    requests().sendCached(m_cxListAsk, Value::dictionary({{"classid", type["classid"]}}), std::move(how));
}

void BusTypeViewController::vehiclesArrived(const Value& classid, const Value& json) {
    // If type 3 is chosen and then type 5, the answer for 3 stops here whether it comes before or
    // after the one for 5.
    if (classid != m_selectedCx["classid"]) return;
    const Value vehicles = resultArray(json);
    setCxLists(vehicles);
    if (!isListOfRecords(vehicles)) replyUnreadable("vehicles", json, m_cxListAsk);
}

void BusTypeViewController::vehiclesFailed(const Value& classid, const ServiceError& error) {
    // the failure of a type chosen before says nothing about the one shown now
    Log::debug("travel", "vehicles failed: " + error.description());
    if (classid != m_selectedCx["classid"]) return;
    ToastView::me()->show(kRequestFailed, 3.0);
}

void BusTypeViewController::setCxLists(const Value& vehicles) {
    m_cxLists = vehicles;
    if (m_tableView) m_tableView->reloadData();
}

void BusTypeViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "zcsys", "getCXSort")) return;
    // a long list is not written out unless someone reads the log
    if (Log::enabled()) Log::debug("rent", "vehicle types: " + json.description());
    const Value types = resultArray(json);
    // The strip is rebuilt before the reply is checked, so an answer that is no list leaves it
    // without buttons.
    setCxRecords(types);
    if (!isListOfRecords(types)) replyUnreadable("vehicle types", json, m_cxSortAsk);
}

void BusTypeViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("travel", "vehicle types failed: " + error.description());
}

int BusTypeViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    // The row count follows m_cxLists directly, so the list should change only through setCxLists,
    // which reloads the table with it.
    return int(m_cxLists.count());
}

std::shared_ptr<TableViewCell> BusTypeViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                          const IndexPath& indexPath) {
    auto cell = cellFrom<CxListCell>(table, "CxListCell");
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setCxInfo(m_cxLists[size_t(indexPath.row)]);
    return cell;
}

void BusTypeViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    if (size_t(indexPath.row) >= m_cxLists.count()) return;
    const Value vehicle = m_cxLists[size_t(indexPath.row)];
    auto album = std::dynamic_pointer_cast<PhotosViewController>(QyLang::loadNib("PhotosViewController"));
    if (!album) return;
    // Pushed before the vehicle is set: setCxListInfo starts the ask whose reply lays out the
    // photos, and that needs the album's scroll view.
    pushFrom(*this, album);
    album->setCxListInfo(vehicle);
}

QY_REGISTER_VIEW_CONTROLLER(BusTypeViewController)

}  // namespace qy
