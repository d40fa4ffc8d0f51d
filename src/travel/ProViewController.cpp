/*
 * Asks the service for the list of service items, shows them in a table sized to its rows, and
 * opens a page for the item picked. viewDidLoad sends the ask; requestJsonFinished stores the
 * reply in m_zcEntities and reloads the table, which comes back through the data source methods.
 * Those index m_zcEntities by row, so the list is replaced before the reload. fitTable runs both
 * on appearance and on the row count, since page height and list length change apart.
 */
#include "travel/ProViewController.h"

#include <algorithm>

#include "net/ReplyRoute.h"
#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "travel/GetZCSortParam.h"
#include "travel/ProContentViewController.h"
#include "travel/RentCells.h"
#include "travel/TravelPageHelpers.h"
#include "ui/QyLang.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(ProViewController) { return Table().outlet("tableView", &Self::m_tableView); }

ProViewController::ProViewController() {
    setTitle("项目");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_change_team.png", "jx_change_team_press.png", "项目", 2));
}

void ProViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ProViewController>(shared_from_this());
    m_rentAsk = std::make_shared<RentWebServiceAsk>();
    m_rentAsk->setAction("getZCSort");
    requests().sendCached(m_rentAsk, GetZCSortParam().param(), dataAsk());
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        m_tableView->reloadData();
    }
}

void ProViewController::viewWillAppear(bool animated) {
    BaseTabViewController::viewWillAppear(animated);
    // the page now stands in its area: the room below the table is known
    fitTable();
}

void ProViewController::fitTable() {
    if (!m_tableView || !isViewLoaded()) return;
    // As tall as its rows plus 5 points while the page has room for them, with the same
    // margin below as above; a longer list takes the room there is and scrolls in it.
    const Rect f = m_tableView->frame();
    // Three items give 42 * 3 + 5 = 131 points; an empty list leaves a strip of 5.
    const double rows = kRowHeight * double(m_zcEntities.count()) + 5;
    // With the table at y 10 in a page 400 high the room is 380: eight rows (341) fit, nine (383)
    // scroll. The bound of 0 keeps a page shorter than both margins from giving a negative height.
    const double room = std::max(0.0, view()->bounds().height() - 2 * f.y());
    const bool scrolls = rows > room;
    m_tableView->setFrame(Rect(f.x(), f.y(), f.width(), scrolls ? room : rows));
    m_tableView->setScrollEnabled(scrolls);
    // A scrolling table follows the page's height; a short one keeps its own and lets the gap
    // below take the change.
    m_tableView->setAutoresizingMask(scrolls ? FlexibleHeight : FlexibleBottomMargin);
}

void ProViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("包车租车");
    setLeftButtonHidden(tabBar, true);
}

void ProViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "zcsys", "getZCSort")) return;
    m_zcEntities = resultArray(json);
    if (m_tableView) m_tableView->reloadData();
    if (!isListOfRecords(m_zcEntities)) replyUnreadable("service items", json, m_rentAsk);
}

void ProViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("travel", "service items failed: " + error.description());
}

int ProViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    // A reload makes the table ask for its count, so a new list refits the frame here.
    if (table == m_tableView) fitTable();
    return int(m_zcEntities.count());
}

std::shared_ptr<TableViewCell> ProViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                      const IndexPath& indexPath) {
    auto cell = cellFrom<ProCell>(table, "ProCell");
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setZcInfo(m_zcEntities[size_t(indexPath.row)]);
    return cell;
}

void ProViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    // A negative row becomes a huge number as size_t, so this one test refuses both ends.
    if (size_t(indexPath.row) >= m_zcEntities.count()) return;
    const Value item = m_zcEntities[size_t(indexPath.row)];
    auto page = std::dynamic_pointer_cast<ProContentViewController>(
        QyLang::loadNib("ProContentViewController"));
    if (!page) return;
    pushFrom(*this, page);
    page->setProInfo(item);
}

QY_REGISTER_VIEW_CONTROLLER(ProViewController)

}  // namespace qy
