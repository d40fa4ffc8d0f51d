/*
 * Connects the shared record-list page to the exam service: sendAsk() requests the list, and
 * fillCell() hands each record to its row together with the fixed key list.
 */
#include "jx/JxExamListController.h"

#include <vector>

#include "jx/JxPageSupport.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

// The order matters: showRecord() receives these keys as one ordered list.
const std::vector<const char*> kExamKeys = {"busno", "examtype", "examregdate", "examdate", "examadr", "begtime"};

}  // namespace

JxExamListController::JxExamListController() { setTitle("考试查询"); }

void JxExamListController::sendAsk() {
    m_ask = jx::makeAsk("getExamList");
    requests().sendCached(m_ask, studentForm());
}

void JxExamListController::fillCell(JxRecordCell& cell, const Value& record) { cell.showRecord(record, kExamKeys); }

QY_BINDINGS(JxExamListController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(JxExamListController)

}  // namespace qy
