/*
 * Shows the student's bookings as a list and leads from a booking to its cancel page. Each
 * appearance empties the list and asks for it again; the reply passes through bookingsOf and
 * setPreYyList, and a reload then draws the rows through showBooking. Row count, heights and
 * contents are all taken from m_preYyList, so it must be replaced before the table reloads. Failed
 * requests are repeated through the same refresh until m_errorCount reaches its limit.
 */
#include "jx/JxYyQueryViewController.h"

#include "account/LoginState.h"
#include "jx/CommonParam.h"
#include "jx/JxText.h"
#include "jx/JxYyComViewController.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// With 4, the first four failures (m_errorCount 0 to 3) each ask again and the fifth shows the
// toast. A successful reply does not reset the count.
constexpr int kMaxRetries = 4;

}  // namespace

Value precontractListForm() { return CommonParam::forCurrentStudent().param(); }

// The two empty outcomes differ: nullopt means the reply could not be read and the user has been
// told, so the caller leaves its list as it is; a null Value means a readable reply without an
// array, which is shown as no bookings.
std::optional<Value> JxYyQueryViewController::bookingsOf(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    if (!response) {
        ToastView::me()->show(jx::kBookingsFailed, 3.0);
        return std::nullopt;
    }
    const Value list = response->result()["array"];
    return list.isArray() ? list : Value();
}

JxYyQueryViewController::JxYyQueryViewController() {
    setTitle("预约查询");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_change_team.png", "jx_change_team_press.png", "预约查询", 2));
}

void JxYyQueryViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<JxYyQueryViewController>(shared_from_this());
    m_ask = std::make_shared<JxWebServiceAsk>();
    m_ask->setAction("getPrecontractList");
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
}

void JxYyQueryViewController::viewDidAppear(bool animated) {
    BaseTabViewController::viewDidAppear(animated);
    refreshPrecontract(nullptr);
}

void JxYyQueryViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    std::weak_ptr<JxYyQueryViewController> weak = std::dynamic_pointer_cast<JxYyQueryViewController>(shared_from_this());
    // The bar item gets the page weakly, since its callback may outlive the page.
    tabBar->navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = weak.lock()) self->back(nullptr);
    }));
}

void JxYyQueryViewController::back(const std::shared_ptr<View>&) {
    // Inside a tab bar it is the tab bar that sits on the navigation stack, so its navigation
    // controller is the one to pop.
    auto tabBar = tabBarController();
    auto nav = tabBar ? tabBar->navigationController() : navigationController();
    if (nav) nav->popViewController(true);
}

void JxYyQueryViewController::refreshPrecontract(const std::shared_ptr<View>&) {
    // Emptying the list first means no row of the previous answer can be opened while the new one
    // is on its way.
    setPreYyList(Value());
    if (m_tableView) m_tableView->reloadData();
    if (!m_ask) return;
    requests().send(m_ask, precontractListForm());
}

// A new list starts with its end strip unmarked; precontractCellForIndexForExpand sets the mark
// again.
void JxYyQueryViewController::setPreYyList(const Value& list) {
    m_preYyList = list;
    m_lastTitleTold = false;
}

// The cell may be a reused one, so the shuttle's labels are set in both cases, with empty texts
// when there is no shuttle; skipping them would leave the previous booking's bus on show. The
// index must be below the list's count.
void JxYyQueryViewController::showBooking(PreconstractListCell& cell, size_t index) {
    const Value record = m_preYyList[index];
    cell.showBooking(record);
    const bool bus = !platform::textOf(record["busLine"]).empty();
    if (cell.bcLuxian()) cell.bcLuxian()->setText(bus ? platform::textOf(record["busLine"]) : "");
    if (cell.bcZhandian()) cell.bcZhandian()->setText(bus ? platform::textOf(record["busstation"]) : "");
    if (cell.bcFcsj()) cell.bcFcsj()->setText(bus ? platform::textOf(record["beginTime"]) : "");
    cell.setHasBc(bus);
    cell.setIndexTag(int(index));
    cell.setCanExpand(true);
    const std::string state = platform::textOf(record["preState"]);
    if (auto button = cell.jxPre()) {
        // State "0" hides the button; any other state, a missing one included, shows it.
        button->setHidden(state == "0");
        button->setBackgroundImage(Image::named("com_orange_btn.png"));
    }
    cell.expandExt(false, false);
    cell.setPreDelegate(std::weak_ptr<PreconstractListCellDelegate>(
        std::dynamic_pointer_cast<JxYyQueryViewController>(shared_from_this())));
    if (auto title = cell.title()) {
        // With three bookings, rows 0, 1 and 2 get t_top.png, t_middle.png and, once
        // m_lastTitleTold is set, t_middle.jpg. A single booking is row 0 and keeps t_top.png.
        const bool last = index + 1 == m_preYyList.count();
        title->setImage(Image::named(index == 0                 ? "t_top.png"
                                     : last && m_lastTitleTold ? "t_middle.jpg"
                                                               : "t_middle.png"));
    }
}

std::shared_ptr<PreconstractListCell> JxYyQueryViewController::cellForBooking(size_t index) const {
    if (!m_tableView || index >= m_preYyList.count()) return nullptr;
    return std::dynamic_pointer_cast<PreconstractListCell>(m_tableView->cellForRow(IndexPath{0, int(index)}));
}

void JxYyQueryViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "getPrecontractList")) return;
    const auto list = bookingsOf(json);
    if (!list) return;
    setPreYyList(*list);
    if (m_tableView) m_tableView->reloadData();
}

void JxYyQueryViewController::requestError(const ServiceError&, const std::string&) {
    // Quiet re-asks, a few in the tab's whole life; each appearance still asks once. Once
    // they are spent the user is told, rather than left with an empty list.
    if (m_errorCount < kMaxRetries) refreshPrecontract(nullptr);
    else ToastView::me()->show(jx::kBookingsFailed, 3.0);
    ++m_errorCount;
}

void JxYyQueryViewController::precontractCellForIndexForExpand(PreconstractListCell&, int, bool) {
    // every booking stays open; the last one's strip marks the list's end
    if (m_preYyList.count() == 0) return;
    m_lastTitleTold = true;
    if (m_tableView) m_tableView->reloadData();
}

void JxYyQueryViewController::precontractCellClicked(PreconstractListCell&, int index) {
    // The index comes from a cell and may be stale if a refresh has emptied the list since that
    // cell was drawn.
    if (index < 0 || size_t(index) >= m_preYyList.count()) return;
    pushViewController(JxYyComViewController::cancelPageFor(m_preYyList[index]));
}

int JxYyQueryViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_preYyList.count());
}

std::shared_ptr<TableViewCell> JxYyQueryViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                           const IndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_preYyList.count()) return std::make_shared<TableViewCell>();
    auto cell = table ? std::dynamic_pointer_cast<PreconstractListCell>(table->dequeueReusableCell("PreconstractListCell")) : nullptr;
    if (!cell) cell = PreconstractListCell::load();
    showBooking(*cell, size_t(indexPath.row));
    return cell;
}

double JxYyQueryViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    // A row that is no longer in the list takes no height. For the others the busLine test below
    // must agree with the one in showBooking, or the height would not fit the lines shown.
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_preYyList.count()) return 0;
    // as the cell opens: taller with the shuttle's lines
    return platform::textOf(m_preYyList[size_t(indexPath.row)]["busLine"]).empty() ? PreconstractListCell::kOpenHeight
                                                                                  : PreconstractListCell::kOpenHeightWithBus;
}

QY_BINDINGS(JxYyQueryViewController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(JxYyQueryViewController)

}  // namespace qy
