/*
 * Fills the fee list page on top of the shared record list: it sends the ask, hands each record to
 * its cell and writes the totals line from the same reply. The cell gets the page as well as the
 * record, because its pay button pushes onto this page's navigation stack.
 */
#include "jx/CostViewController.h"

#include <vector>

#include "jx/JxCostListCell.h"
#include "jx/JxPageSupport.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

const std::vector<const char*> kCostKeys = {"begintime", "trainperiod", "traintype", "signintime", "signouttime", "cost",
                                            "costsort", "paidmon", "owemon", "chagedate", "chagemon", "dismon"};

}  // namespace

void CostViewController::viewDidLoad() {
    setTitle("缴费管理");
    JxRecordListController::viewDidLoad();
    if (m_tableView) m_tableView->setBackgroundColor(Color::clear());
}

void CostViewController::sendAsk() {
    m_ask = jx::makeAsk("getCostList");
    requests().send(m_ask, studentForm());
}

void CostViewController::fillCell(JxRecordCell& cell, const Value& record) {
    cell.showRecord(record, kCostKeys);
    // The page goes in as a weak pointer, so a cell held by the page's table does not keep the
    // page alive in turn. setData also sets the pay button anew for each record shown.
    if (auto cost = dynamic_cast<JxCostListCell*>(&cell)) {
        cost->setController(weak_from_this());
        cost->setData(record);
    }
}

void CostViewController::didShowResult(const Value& result) {
    if (!m_noticeLabel) return;
    const Value totals = result["totlecost"];
    // The three sums are shown as the reply gives them, not added up here: "3000", "2000" and
    // "1000" read "应收:3000 实收:2000 未收:1000".
    m_noticeLabel->setText("应收:" + platform::textOf(totals["ysmon"]) + " 实收:" + platform::textOf(totals["ssmon"]) +
                           " 未收:" + platform::textOf(totals["wsmon"]));
}

QY_BINDINGS(CostViewController) {
    return Table().outlet("tableView", &Self::m_tableView).outlet("noticeLabel", &Self::m_noticeLabel);
}
QY_REGISTER_VIEW_CONTROLLER(CostViewController)

}  // namespace qy
