/*
 * Supplies what differs between the three record pages: the request, the key order of the cell
 * labels and the extra data a cell keeps. The base controller calls sendAsk once on load and
 * fillCell for a row it builds. The fee page goes further: its cells hold their record and a weak
 * link to the page, so that a tap on the pay button can build an address and push the payment
 * page, and the totals are written once the list has reloaded.
 */
#include "jx/JxRecordPages.h"

#include "account/LoginState.h"
#include "jx/JxCostWebViewViewController.h"
#include "jx/JxPageSupport.h"
#include "jx/TeamParams.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

namespace {

// The position of a key decides its label: busno goes to label, examtype to label1 and begtime to
// label5. A reordered list puts values under the wrong captions.
const std::vector<const char*> kExamKeys = {"busno", "examtype", "examregdate", "examdate", "examadr", "begtime"};
const std::vector<const char*> kCostKeys = {"begintime", "trainperiod", "traintype", "signintime", "signouttime", "cost",
                                            "costsort", "paidmon", "owemon", "chagedate", "chagemon", "dismon"};
// The ride cell's outlets start at label1, so index 0 is label1 and shows teachname, and index 7
// is label8 and shows coursetype.
const std::vector<const char*> kRideKeys = {"teachname", "busno", "busline", "bustation",
                                            "busdate", "bustime", "coursetime", "coursetype"};

// Outlets "label", "label1" ... or "label1" ... "label8": the labels in key order.
template <class Cell>
BindingTable<Cell> withLabels(BindingTable<Cell> table, int first, int last) {
    return jx::withLabelOutlets(table, first, last,
                                [](Cell& cell, size_t index, std::shared_ptr<Label> label) { cell.bindLabel(index, std::move(label)); });
}

Value studentForm() {
    auto form = Value::dictionary();
    form.set("strStuId", jxStudentId());
    return form;
}

}  // namespace

// ---- exams ----

JxExamListController::JxExamListController() { setTitle("考试查询"); }

void JxExamListController::sendAsk() {
    m_ask = jx::makeAsk("getExamList");
    requests().sendCached(m_ask, studentForm());
}

void JxExamListController::fillCell(JxRecordCell& cell, const Value& record) { cell.showRecord(record, kExamKeys); }

QY_BINDINGS(JxExamListCell) { return withLabels(Table(), 0, 5); }
QY_REGISTER_VIEW(JxExamListCell)

QY_BINDINGS(JxExamListController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(JxExamListController)

// ---- fees ----

void JxCostListCell::setData(Value record) {
    // The record is moved into the cell first, so the code below must read m_data and not the
    // parameter.
    m_data = std::move(record);
    auto button = viewWithTag(kPayButtonTag);
    if (!button) return;
    const Value owing = m_data["owemon"];
    // Set both ways, because a reused cell keeps the button state of its previous record. An
    // owemon of "120.5" shows the button; "0" or a missing value hides it.
    button->setHidden(!(owing.isText() && owing.doubleValue() > 0));
}

std::string JxCostListCell::payAddress(const Value& record) {
    // The values are outside text (a typed student id, a school address that may hold "&"),
    // so each is encoded on its own.
    auto value = [](const Value& v) { return urlEncode(jx::labelText(v)); };
    // The item's id and total come from the record, but the student id and school address are read
    // from the login state at the moment of the call.
    return Settings::shared().webServiceBaseUrl() + "/jx/pay.jsp?strId=" + value(record["strId"]) +
           "&strSumXS=" + value(record["totalTime"]) + "&strStuId=" + value(jxStudentId()) +
           "&webUrl=" + value(jxServiceUrl());
}

void JxCostListCell::goPay(const std::shared_ptr<View>&) {
    auto page = controller();
    // The page is held weakly, so a tap after it has gone does nothing, and neither does a tap
    // before a record was set.
    if (!page || !m_data) return;
    auto pay = std::dynamic_pointer_cast<JxCostWebViewViewController>(
        QyLang::loadNib("JxCostWebViewViewController"));
    auto nav = page->navigationController();
    if (!pay || !nav) return;
    // The address is set before the push, so the page already has it when it comes on screen.
    pay->setUrl(payAddress(m_data));
    nav->pushViewController(pay, true);
}

void CostViewController::viewDidLoad() {
    setTitle("缴费管理");
    // The base call also sends the request, so anything the reply relies on must be in place
    // before it.
    JxRecordListController::viewDidLoad();
    if (m_tableView) m_tableView->setBackgroundColor(Color::clear());
}

void CostViewController::sendAsk() {
    m_ask = jx::makeAsk("getCostList");
    requests().send(m_ask, studentForm());
}

void CostViewController::fillCell(JxRecordCell& cell, const Value& record) {
    cell.showRecord(record, kCostKeys);
    if (auto cost = dynamic_cast<JxCostListCell*>(&cell)) {
        // Page and record are renewed at each fill, since the table may reuse the cell for another
        // item and goPay needs both. The link is weak, so a cell does not keep its page alive.
        cost->setController(weak_from_this());
        cost->setData(record);
    }
}

void CostViewController::didShowResult(const Value& result) {
    // This runs for an empty list too, so the totals are written even when no item is shown.
    if (!m_noticeLabel) return;
    const Value totals = result["totlecost"];
    m_noticeLabel->setText("应收:" + jx::labelText(totals["ysmon"]) + " 实收:" + jx::labelText(totals["ssmon"]) +
                           " 未收:" + jx::labelText(totals["wsmon"]));
}

// The twelve outlets, label to label11, match the twelve entries of kCostKeys. A key added there
// needs an outlet here, or its value is not shown.
QY_BINDINGS(JxCostListCell) { return withLabels(Table(), 0, 11).action("goPay:", &Self::goPay); }
QY_REGISTER_VIEW(JxCostListCell)

QY_BINDINGS(CostViewController) {
    return Table().outlet("tableView", &Self::m_tableView).outlet("noticeLabel", &Self::m_noticeLabel);
}
QY_REGISTER_VIEW_CONTROLLER(CostViewController)

// ---- shuttle rides ----

void JxBcCell::setBusInfo(Value ride) { m_busInfo = std::move(ride); }

void JxBcViewController::viewDidLoad() {
    setTitle("班车记录");
    JxRecordListController::viewDidLoad();
}

void JxBcViewController::sendAsk() {
    m_ask = std::make_shared<GetBusListAsk>();
    GetBusListParam param;
    param.setStrStuId(jxStudentId());
    requests().send(m_ask, param.param());
}

void JxBcViewController::fillCell(JxRecordCell& cell, const Value& record) {
    cell.showRecord(record, kRideKeys);
    // The cell keeps the whole record, beyond the eight texts on its labels.
    if (auto ride = dynamic_cast<JxBcCell*>(&cell)) ride->setBusInfo(record);
}

QY_BINDINGS(JxBcCell) { return withLabels(Table(), 1, 8); }
QY_REGISTER_VIEW(JxBcCell)

QY_BINDINGS(JxBcViewController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(JxBcViewController)

}  // namespace qy
