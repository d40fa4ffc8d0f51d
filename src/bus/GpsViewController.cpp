/*
 * Shows one direction of a line as a table of station names, fed by two independent requests.
 * loadRunPath() sends both, and requestJsonFinished() tells the replies apart by address: one
 * fills the time and interval labels, the other stores the line record. reloadData() cuts that
 * record down to the direction chosen by m_flag. The table callbacks and the terminal labels read
 * only the resulting list, so a change of record or flag takes effect only through reloadData().
 */
#include "bus/GpsViewController.h"

#include "bus/GpsCarViewController.h"
#include "bus/LineHeader.h"
#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/TongjiAsk.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Cuts by characters, not bytes: "06:30:00" with n = 5 gives "06:30", and npos keeps the whole
// text. An empty text becomes "--", so a label never ends in a bare caption.
std::string firstOf(const Value& v, size_t n) {
    const std::string s = v.stringValue();
    return s.empty() ? "--" : platform::utf8::characters(s, 0, n);
}

}  // namespace

void GpsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The callbacks hold the page weakly; a strong pointer in the page's own back button could
    // keep the page alive after it is popped.
    std::weak_ptr<GpsViewController> weak = std::static_pointer_cast<GpsViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = weak.lock()) self->back(nullptr);
    }));
    m_flag = true;
    // The resting frames are read before any animation runs. Read during a lift, they would be too
    // high by up to 21 points and every later redraw would start from there.
    if (m_startLable) m_startHome = m_startLable->frame();
    if (m_endLable) m_endHome = m_endLable->frame();
    if (m_tableView) {
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(weak.lock()));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(weak.lock()));
    }
}

void GpsViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    const Rect f = view()->frame();
    Log::debug("bus", "older line page frame " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
                          std::to_string(f.width()) + "x" + std::to_string(f.height()));
}

void GpsViewController::loadRunPath(const Value& runPath) {
    view();  // the replies draw into the outlets
    m_runPath = runPath;
    setTitle(runPath["runPathName"].stringValue());
    const PageAsk how{.failureText = kServiceFailed};
    // Without a key only this ask is dropped; the form below is still posted. The replies may come
    // in either order, as each fills its own part of the page.
    if (auto key = DataAskKey::initWithAction(std::string("searchSSR"), WebServiceAsk::webServiceBaseUrl() + "/bus")) {
        key->setParam("rpId", runPath["runPathId"]);
        requests().sendCached(key, how);
    }
    auto form = Value::dictionary();
    form.set("runPathId", runPath["runPathId"]);
    requests().post(WebServiceAsk::webServiceBaseUrl() + "common/busQuery", form, how);
}

void GpsViewController::requestJsonFinished(const Value& json, const std::string& address) {
    auto r = ServiceResponse::initWithJson(json);
    // Every named address other than common/busQuery counts as the line record; an empty address
    // falls through to the times.
    if (!address.empty() && !isReplyTo(address, "common", "busQuery")) {
        if (!r) return;
        // A result that is no dictionary is stored as an empty one, so reloadData() still runs and
        // clears the list instead of leaving the old stations up.
        m_runPathInfo = r->result().isDict() ? r->result() : Value::dictionary();
        reloadData();
        return;
    }
    const Value times = r ? r->result() : Value();
    if (m_shoumoban)
        m_shoumoban->setText("首末班:" + firstOf(times["startTime"], kTimeCharacters) + "-" +
                             firstOf(times["endTime"], kTimeCharacters));
    if (m_jiange) m_jiange->setText("班次间隔:" + firstOf(times["busInterval"], std::string::npos) + "分钟");
}

// Only logs, leaving labels and list as they were; the text for the user went out with the asks as
// failureText.
void GpsViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("bus", "older line page ask failed: " + error.description());
}

void GpsViewController::reloadData() {
    // Before the first record this returns, so an early tap on the direction button only flips
    // m_flag and the record is later drawn in the direction chosen.
    if (!m_runPathInfo.isDict()) return;
    const Value list = m_runPathInfo[m_flag ? "shangxing" : "xiaxing"];
    m_runPathOfFlag = list.isArray() ? list : Value::array();
    // Can run on each redraw: showLoopMark() does nothing once the button is hidden.
    if (m_runPathInfo["roundRunPath"].description() == "0") bus::showLoopMark(m_changeRound, m_roundImg);
    std::weak_ptr<GpsViewController> weak = std::static_pointer_cast<GpsViewController>(shared_from_this());
    // The list is asked for when the lift ends, a second later, so a direction changed meanwhile
    // still gets its own terminal names. A page that is gone yields an empty value.
    bus::animateTerminals(m_startLable, m_endLable, m_startHome, m_endHome, [weak] {
        auto self = weak.lock();
        return self ? self->m_runPathOfFlag : Value();
    });
    if (m_tableView) m_tableView->reloadData();
}

// Needs no new request, because the stored record carries both directions.
void GpsViewController::changeFlag(const std::shared_ptr<View>&) {
    m_flag = !m_flag;
    reloadData();
}

void GpsViewController::back(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

int GpsViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_runPathOfFlag.count());
}

// Cells are recycled, so everything shown is set again on each call. Numbering starts at one: row
// 0 reads "1、" and the station name.
std::shared_ptr<TableViewCell> GpsViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                     const IndexPath& indexPath) {
    auto cell = table->dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    cell->textLabel()->setText(std::to_string(indexPath.row + 1) + "、" +
                               m_runPathOfFlag[indexPath.row]["busStationName"].stringValue());
    return cell;
}

// Passes m_flag along with the line record, so the next page is told the direction this station
// was picked from. A row whose record is no dictionary opens nothing and reports nothing.
void GpsViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    const Value station = m_runPathOfFlag[indexPath.row];
    if (!station.isDict()) return;
    auto page = GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, m_runPath, m_flag,
                                                   station["busStationId"], station["busStationName"]);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
    std::make_shared<TongjiAsk>()->myAsk("站点点击", station["busStationName"]);
}

// The outlet names have to match the interface file letter for letter, "Lable" included. The cast
// on back picks the overload with a sender, since the class also exposes the one of its base.
QY_BINDINGS(GpsViewController) {
    return Table()
        .outlet("tableView", &Self::m_tableView)
        .outlet("startLable", &Self::m_startLable)
        .outlet("endLable", &Self::m_endLable)
        .outlet("shoumoban", &Self::m_shoumoban)
        .outlet("jiange", &Self::m_jiange)
        .outlet("changeRound", &Self::m_changeRound)
        .outlet("roundImg", &Self::m_roundImg)
        .outlet("containerView", &Self::m_containerView)
        .action("changeFlag:", &Self::changeFlag)
        .action("back:", static_cast<void (Self::*)(const std::shared_ptr<platform::View>&)>(&Self::back));
}

QY_REGISTER_VIEW_CONTROLLER(GpsViewController)

}  // namespace qy
