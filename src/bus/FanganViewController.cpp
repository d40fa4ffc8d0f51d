/*
 * Asks for the transfer plans between two stations and lists them in a table whose rows grow with
 * their text. The names given to initWithName go into the request that viewDidLoad sends. The
 * reply is kept in m_ssStations, from which the header count, row count, cells and heights are
 * read. WpfCell fills and lays out one plan, and the same layout serves both the row shown and a
 * separate cell used for measuring.
 */
#include "bus/FanganViewController.h"

#include <algorithm>

#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "ui/FailureTexts.h"
#include "ui/TextFit.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {
const char* const kCellIdentifier = "WpfCell";

// Labels are outlets and may be unconnected; one that is missing is skipped.
void show(const std::shared_ptr<Label>& label, const std::string& text) {
    if (label) label->setText(text);
}
}  // namespace

void WpfCell::setJson(const Value& plan) {
    m_json = plan;
    const std::string start = plan["startstation"].stringValue();
    const std::string end = plan["endstation"].stringValue();
    const std::string transfer = plan["transferstation"].stringValue();
    show(m_startstation, start);
    show(m_endstation, end);
    show(m_mstation, transfer);
    show(m_linea, "乘" + plan["startline"].stringValue() + "（" + plan["rangeA"].stringValue() + "站）到");
    // An empty transfer station marks a direct ride. Stations A, B and C read "A->B->C" with a
    // change at B, and "A->C" without one. Both branches set the same three labels, so a reused
    // row keeps nothing of its earlier plan.
    if (!transfer.empty()) {
        show(m_fangan, start + "->" + transfer + "->" + end);
        show(m_lineb, "乘" + plan["transferline"].stringValue() + "（" + plan["rangeB"].stringValue() + "站）到");
        show(m_mstation, "换乘站：" + transfer);
    } else {
        show(m_fangan, start + "->" + end);
        show(m_mstation, "直达");
        show(m_lineb, "-");
    }
    // Must come after all the texts are set, since the heights are measured from them.
    fitTexts();
}

void WpfCell::fitTexts() {
    auto holder = m_fangan ? m_fangan->superview() : nullptr;
    if (!holder) return;
    // A reused row starts again from the interface file's places.
    if (m_home.empty()) {
        // Every subview's place is saved, not just the labels', because growth moves whatever lies
        // below. Without the return to these places, a reused row would add new growth to the old.
        for (const auto& sub : holder->subviews()) m_home.emplace_back(sub, sub->frame());
        m_homeHeight = frame().height();
    } else {
        for (const auto& [v, home] : m_home) v->setFrame(home);
    }
    // The stations and lines of a plan are its answer: shown whole, the row grows for them.
    double grown = 0;
    for (const auto& label : {m_fangan, m_startstation, m_linea, m_mstation, m_lineb, m_endstation}) {
        if (!label) continue;
        // Read inside the loop because an earlier label's growth may have moved this one, and
        // before the fit because the views to move are found by the label's old bottom edge.
        const Rect f = label->frame();
        const double by = fitLabelToText(*label, f.height());
        moveViewsBelow(*holder, f.maxY(), by);
        grown += by;
    }
    // Counted from the saved height, not the current one, so repeated fits don't add up. With a
    // home height of 120 and two labels growing by 18 each, the result is 156.
    m_fittedHeight = m_homeHeight + grown;
}

QY_BINDINGS(WpfCell) {
    return Table()
        .outlet("xuhao", &Self::m_xuhao)
        .outlet("startstation", &Self::m_startstation)
        .outlet("linea", &Self::m_linea)
        .outlet("mstation", &Self::m_mstation)
        .outlet("lineb", &Self::m_lineb)
        .outlet("endstation", &Self::m_endstation)
        .outlet("fangan", &Self::m_fangan);
}

QY_REGISTER_VIEW(WpfCell)

std::shared_ptr<FanganViewController> FanganViewController::initWithName(const std::string& nibName, const void*,
                                                                         const std::string& start,
                                                                         const std::string& end) {
    // The station names must be set before the view loads, as viewDidLoad puts them into the
    // request.
    auto page = std::make_shared<FanganViewController>();
    if (!nibName.empty()) page->setNibName(nibName);
    page->m_startname = start;
    page->m_endname = end;
    return page;
}

// Stations A and B with a count of 2 give: 从"A"到"B"共有2种换乘方案.
std::string FanganViewController::headerText(const std::string& start, const std::string& end, size_t count) {
    return "从\"" + start + "\"到\"" + end + "\"共有" + std::to_string(count) + "种换乘方案";
}

void FanganViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("换乘方案");
    auto self = std::static_pointer_cast<FanganViewController>(shared_from_this());
    if (m_tableview) {
        m_tableview->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableview->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    // The root ends with "/" and the key joins base and action with another: three slashes.
    auto key = DataAskKey::initWithAction(std::string("common/transfer"), WebServiceAsk::webServiceBaseUrl() + "/");
    // Without a key nothing is sent; the page stays open with an empty table.
    if (!key) return;
    key->setParam("start", m_startname);
    key->setParam("end", m_endname);
    requests().sendCached(key, {.failureText = kServiceFailed});
}

void FanganViewController::requestJsonFinished(const Value& json, const std::string&) {
    auto r = ServiceResponse::initWithJson(json);
    if (!r) return;
    const Value plans = r->result()["array"];
    // A missing or wrongly typed list becomes an empty array, so the header says 0 and the table
    // methods can count and index without checking the type.
    m_ssStations = plans.isArray() ? plans : Value::array();
    Log::debug("bus", "transfer plans", json);
    show(m_label, headerText(m_startname, m_endname, m_ssStations.count()));
    fitHeader();
    // The table keeps its old rows until told to reload, so this follows the change of
    // m_ssStations.
    if (m_tableview) m_tableview->reloadData();
}

void FanganViewController::fitHeader() {
    // A reply may come when no view is loaded, and there is then nothing to lay out.
    if (!m_label || !isViewLoaded()) return;
    // Long station names wrap the header: it grows, and the rule and the table below move down
    // with it, so neither covers the header.
    const Rect f = m_label->frame();
    // Growth is measured against the label's present height, so a second reply with the same text
    // should add nothing. f keeps the old bottom edge, by which the views below are found.
    const double grow = fitLabelToText(*m_label, f.height());
    moveViewsBelow(*view(), f.maxY(), grow, m_tableview.get());
}

// A failure is only logged here; plans from an earlier reply stay in the table.
void FanganViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("bus", "transfer plans failed: " + error.description());
}

int FanganViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_ssStations.count());
}

std::shared_ptr<TableViewCell> FanganViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                        const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<WpfCell>(table->dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::dynamic_pointer_cast<WpfCell>(InterfaceFile::firstTopLevelObject(kCellIdentifier).view);
        // If the interface file yields no WpfCell, a plain empty row keeps the table working. It
        // has the same identifier, so the cast above turns it to null if it is dequeued later.
        if (!cell) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        // Set by hand on the loaded cell so that the table can find it again under this
        // identifier.
        cell->setReuseIdentifier(kCellIdentifier);
    }
    // Rows count from 0 and plans are numbered from 1, so row 0 shows "1".
    show(cell->xuhao(), std::to_string(indexPath.row + 1));
    cell->setJson(m_ssStations[size_t(std::max(0, indexPath.row))]);
    return cell;
}

double FanganViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    // as tall as the plan's row lays itself out, measured on a row kept for it
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_ssStations.count()) return kRowHeight;
    // Loaded once and never handed to the table, so measuring one plan can't change a row on
    // screen. If loading fails, the fixed height is used and the next call tries again.
    if (!m_sizingCell) m_sizingCell = std::dynamic_pointer_cast<WpfCell>(InterfaceFile::firstTopLevelObject(kCellIdentifier).view);
    if (!m_sizingCell) return kRowHeight;
    m_sizingCell->setJson(m_ssStations[size_t(indexPath.row)]);
    // kRowHeight is the least height: a plan whose texts all fit doesn't make its row lower than
    // that.
    return std::max(kRowHeight, m_sizingCell->fittedHeight());
}

QY_BINDINGS(FanganViewController) {
    return Table().outlet("tableview", &Self::m_tableview).outlet("label", &Self::m_label);
}

QY_REGISTER_VIEW_CONTROLLER(FanganViewController)

}  // namespace qy
