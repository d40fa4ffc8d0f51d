/*
 * Asks the service for the lines through one named station and lists them, a row per line. The
 * station name is stored by initWithNibName() before the view loads, since viewDidLoad() puts it
 * in the heading and sends the request at once. The reply replaces m_byStationResult and reloads
 * the table, whose callbacks read nothing else. A tap hands the row's record to the real-time
 * page.
 */
#include "bus/LineSearchViewController.h"

#include "bus/GpsCarViewController.h"
#include "bus/RunPathCells.h"
#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

// The bundle argument is ignored, and an empty nib name leaves the page's default in place.
std::shared_ptr<LineSearchViewController> LineSearchViewController::initWithNibName(const std::string& nibName,
                                                                                     const void*,
                                                                                     const std::string& stationName) {
    auto page = std::make_shared<LineSearchViewController>();
    if (!nibName.empty()) page->setNibName(nibName);
    page->m_stationname = stationName;
    return page;
}

void LineSearchViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("站点收藏");
    if (m_info) m_info->setText("经过" + m_stationname + "的线路");
    auto me = std::static_pointer_cast<LineSearchViewController>(shared_from_this());
    // The table gets weak pointers to the page, which itself holds the table; strong ones would
    // form a cycle.
    if (m_tabelview) {
        m_tabelview->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(me)));
        m_tabelview->setDelegate(std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(me)));
    }
    searchByStation();
}

// The ask may be answered from the cache. If no key can be made nothing is sent and the table
// stays as it is.
void LineSearchViewController::searchByStation() {
    auto key = DataAskKey::initWithAction(std::string("stationsRPByName"), WebServiceAsk::webServiceBaseUrl() + "/bus");
    if (!key) return;
    key->setParam("name", m_stationname);
    requests().sendCached(key);
}

void LineSearchViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Replies to any other ask are dropped, so they cannot overwrite the list.
    if (!isReplyTo(address, "bus", "stationsRPByName")) return;
    auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    const Value lines = response->result()["lines"];
    // A reply without a "lines" array counts as no lines: the list is emptied, the toast appears
    // and the table is still reloaded to remove old rows.
    m_byStationResult = lines.isArray() ? lines : Value::array();
    if (m_byStationResult.count() == 0) ToastView::me()->show("没找到线路", 3.0);
    if (m_tabelview) m_tabelview->reloadData();
}

// The user gets a fixed text while the details go to the log; rows already listed stay.
void LineSearchViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("bus", "lines of a station failed: " + error.message);
    ToastView::me()->show(kServiceFailed, 3.0);
}

int LineSearchViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_byStationResult.count());
}

std::shared_ptr<TableViewCell> LineSearchViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                             const IndexPath& indexPath) {
    auto cell = bus::dequeueOrLoad<RunPathStationCell>(table, "RunPathStationCell");
    // The table needs a cell for every row, so a blank one stands in if the interface file yields
    // none.
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setJson(m_byStationResult[size_t(indexPath.row)]);
    return cell;
}

// Takes the height by the same cell name that tableViewCellForRow() loads; the two names have to
// change together.
double LineSearchViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath&) {
    return bus::rowHeightOf("RunPathStationCell");
}

void LineSearchViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    // The cast turns a negative row into a huge number, so this one test covers both ends of the
    // list.
    if (row >= m_byStationResult.count()) return;
    const Value record = m_byStationResult[row];
    // The direction is always passed as true here; the station comes from the record itself, its
    // id from "busStationId" and its name from "curName".
    auto page = GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, true, record["busStationId"],
                                                   record["curName"]);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The key "tabelview" is spelled as the outlet is; changing it here alone would leave the table
// unbound.
QY_BINDINGS(LineSearchViewController) {
    return Table().outlet("info", &Self::m_info).outlet("tabelview", &Self::m_tabelview);
}
QY_REGISTER_VIEW_CONTROLLER(LineSearchViewController)

}  // namespace qy
