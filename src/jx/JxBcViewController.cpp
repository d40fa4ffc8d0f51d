/*
 * Fills the shuttle ride list on top of the shared record list: it asks for the logged-in
 * student's rides and gives each one to its cell, both as label texts and as the whole record.
 */
#include "jx/JxBcViewController.h"

#include <vector>

#include "account/LoginState.h"
#include "jx/JxBcCell.h"
#include "jx/TeamParams.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

// Eight keys for the eight labels JxBcCell binds as 1 to 8; a change here needs the matching
// change there.
const std::vector<const char*> kRideKeys = {"teachname", "busno", "busline", "bustation",
                                            "busdate", "bustime", "coursetime", "coursetype"};

}  // namespace

void JxBcViewController::viewDidLoad() {
    setTitle("班车记录");
    JxRecordListController::viewDidLoad();
}

void JxBcViewController::sendAsk() {
    m_ask = std::make_shared<GetBusListAsk>();
    GetBusListParam param;
    // The id is read at each ask, so asking again after another login names the new student.
    param.setStrStuId(jxStudentId());
    requests().send(m_ask, param.param());
}

void JxBcViewController::fillCell(JxRecordCell& cell, const Value& record) {
    cell.showRecord(record, kRideKeys);
    if (auto ride = dynamic_cast<JxBcCell*>(&cell)) ride->setBusInfo(record);
}

QY_BINDINGS(JxBcViewController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(JxBcViewController)

}  // namespace qy
