/*
 * Runs one lesson slot from display to answer, for booking or cancelling. viewDidLoad fills three
 * rows, settles the mode through setIs, sends the check and asks for the bus list; yuyueba later
 * sends the same slot fields with the bus, name and state added. Replies come back through
 * requestJsonFinished, which sorts them by action. m_is picks the texts and the state sent, while
 * m_jxSchool helps decide whether a fourth row exists; when that row is first asked for, the bus
 * cell is created and the buttons move down.
 */
#include "jx/JxYyComViewController.h"

#include <algorithm>

#include "account/LoginState.h"
#include "jx/CommonParam.h"
#include "jx/JxSchools.h"
#include "jx/JxText.h"
#include "net/DataCacheManager.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

constexpr double kRowHeight = 44;
constexpr double kBusRowHeight = 44;

void moveTo(const std::shared_ptr<View>& view, double y) {
    if (!view) return;
    const Rect f = view->frame();
    view->setFrame(Rect(f.x(), y, f.width(), f.height()));
}

}  // namespace

std::shared_ptr<JxYyComViewController> JxYyComViewController::create(const Value& date, const Value& teacher,
                                                                      const Value& time, bool isPre) {
    auto page = std::make_shared<JxYyComViewController>();
    page->setTitle("预约信息");
    page->m_date = date;
    page->m_teacher = teacher;
    page->m_time = time;
    // While the outlets are still null this only records the mode; viewDidLoad calls setIs again
    // to write the texts.
    page->setIs(isPre);
    return page;
}

// Reshapes one booking record into the three records create expects. The booking's id goes into
// the teacher record, where fillSlot looks first, and "quxiao" "2" makes viewDidLoad choose the
// cancel mode.
std::shared_ptr<JxYyComViewController> JxYyComViewController::cancelPageFor(const Value& booking) {
    auto date = Value::dictionary();
    date.set("date", booking["preDate"]);
    auto teacher = Value::dictionary();
    teacher.set("id", booking["id"]);
    teacher.set("name", booking["teaName"]);
    teacher.set("quxiao", "2");
    auto time = Value::dictionary();
    time.set("time", booking["preTime"]);
    return create(date, teacher, time, false);
}

// Only the cancel mode writes texts; booking leaves those already on the controls. It may run
// before the outlets are bound, hence the null tests.
void JxYyComViewController::setIs(bool booking) {
    m_is = booking;
    if (booking) return;
    if (m_button1) m_button1->setTitle("取消预约");
    if (m_button2) m_button2->setTitle("保留预约");
    if (m_noticeLabel) m_noticeLabel->setText("谢谢您的合作，如果继续预约请重新选择");
}

void JxYyComViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    m_userInfo = jxStoreList();
    m_jxSchool = m_userInfo["JxFlag"];
    auto self = std::dynamic_pointer_cast<JxYyComViewController>(shared_from_this());
    // Without a stored school the list of schools is requested, and requestJsonFinished picks out
    // the one that matches the service address. The key is kept because that method needs it again
    // when the list comes back empty.
    if (m_jxSchool.isNull()) {
        m_schoolKey = schoolListKey();
        requests().sendCached(m_schoolKey);
    }

    m_dateCell = JxYyComCell::load();
    m_jxCell = JxYyComCell::load();
    m_timeCell = JxYyComCell::load();
    const std::pair<std::shared_ptr<JxYyComCell>, const char*> captions[] = {
        {m_dateCell, "日期:"}, {m_jxCell, "教练:"}, {m_timeCell, "时段:"}};
    for (const auto& [cell, caption] : captions) {
        if (cell->first()) cell->first()->setText(caption);
        if (cell->second()) cell->second()->setText("");
    }
    if (m_tableView) {
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    // Starts with the three-row layout; tableViewCellForRow switches to the other one when it
    // creates the shuttle row.
    relocationFace(false);

    if (m_dateCell->second()) m_dateCell->second()->setText(platform::textOf(m_date["date"]));
    if (m_jxCell->second()) m_jxCell->second()->setText(platform::textOf(m_teacher["name"]));
    // The coach record's mark overrides the mode given to create. This comes before check()
    // because the toasts for its answer depend on m_is.
    if (platform::textOf(m_teacher["quxiao"]) == "2") setIs(false);
    else setIs(m_is);
    // A "date" entry in the time record wins over "time", the same choice fillSlot makes, so the
    // hour shown is the hour sent.
    const Value hour = m_time.has("date") ? m_time["date"] : m_time["time"];
    if (!hour.isNull() && m_timeCell->second()) m_timeCell->second()->setText(jx::timeRange(platform::textOf(hour)));

    check();

    m_getBusListAsk = std::make_shared<JxWebServiceAsk>();
    m_getBusListAsk->setAction("getBusList");
    // Only the shuttle row waits on this list: the indicator stays for the check alone, so it
    // does not stand over the buttons once the check has answered.
    requests().sendCached(m_getBusListAsk, CommonParam::forCurrentStudent().param(), {.busy = false});
}

void JxYyComViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (m_jxSchool.isNull()) takeStoredSchool();
}

void JxYyComViewController::takeStoredSchool() {
    m_jxSchool = m_userInfo["JxFlag"];
    if (m_tableView) m_tableView->reloadData();
}

void JxYyComViewController::fillSlot(CheckPrecontract& form) const {
    form.setStrStuId(jxStudentId());
    form.setStrId(m_teacher.has("id") ? m_teacher["id"] : m_time["id"]);
    form.setStrTeaNo(m_teacher["no"]);
    form.setStrDate(m_date["date"]);
    form.setStrTime(m_time.has("date") ? m_time["date"] : m_time["time"]);
}

void JxYyComViewController::check() {
    if (!m_checkAsk) {
        m_checkAsk = std::make_shared<JxWebServiceAsk>();
        m_checkAsk->setAction("checkPrecontract");
    }
    CheckPrecontract form;
    fillSlot(form);
    form.setStrStage(jxLoginInfo()["state"]["state"]);
    requests().send(m_checkAsk, form.param());
}

void JxYyComViewController::commit(const std::shared_ptr<View>&) { yuyueba(); }

void JxYyComViewController::yuyueba() {
    // A second tap while the first commit is on its way would book (or cancel) twice.
    if (requests().committing()) return;
    if (!m_preAsk) {
        m_preAsk = std::make_shared<JxWebServiceAsk>();
        m_preAsk->setAction("precontract");
    }
    CheckPrecontract form;
    fillSlot(form);
    const bool withBus = m_busCell && m_busCell->wantsBus();
    // "0" is sent explicitly when no bus goes along, so the field is not simply missing: a
    // toggled-on row with bus id "7" sends "7", the same row toggled off sends "0".
    form.setStrBusId(withBus ? m_busCell->bus()["id"] : Value("0"));
    form.setStrStuName(jx::studentInfo("stuName"));
    form.setStrState(m_is ? "预约" : "取消预约");
    form.setStrStage(jxLoginInfo()["state"]["state"]);
    requests().send(m_preAsk, form.param(), {.once = true});
}

void JxYyComViewController::rechoose(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void JxYyComViewController::relocationFace(bool withBus) {
    // in the content area below the bars, the same on every system and however often it is
    // called: the table 8 points above where the interface file puts it, 16 with the shuttle row
    if (m_tableView && !m_tableTop) m_tableTop = m_tableView->frame().y();
    // Each call computes from the stored top, so repeated calls do not creep upward. With a stored
    // top of 100, the table goes to 92 and the buttons to 172 without the shuttle row, or to 84
    // and 203 with it; the flip image sits 45 below the buttons' top, at 217 or 248.
    moveTo(m_tableView, m_tableTop.value_or(0) - (withBus ? 16 : 8));
    const double base = withBus ? 203 : 172;
    moveTo(m_button1, base);
    moveTo(m_button2, base);
    moveTo(m_flipImageIVew, base + 45);
}

void JxYyComViewController::requestJsonFinished(const Value& json, const std::string& address) {
    const bool isCheck = isReplyTo(address, "jx", "checkPrecontract");
    const bool isCommit = isReplyTo(address, "jx", "precontract");
    const bool isBusList = isReplyTo(address, "jx", "getBusList");
    const bool isSchools = isReplyTo(address, "jx", "getSchools");
    if (!isCheck && !isCommit && !isBusList && !isSchools) return;
    auto response = ServiceResponse::initWithJson(json);
    // An unreadable reply leaves result null, so a check ends as not possible and a commit as
    // failed, while the school branch does nothing.
    const Value result = response ? response->result() : Value();

    if (isCheck) {
        const std::string answer = platform::textOf(result["success"]);
        if (answer == "Y") {
            if (m_button1) m_button1->setEnabled(true);
            return;
        }
        if (m_button1) m_button1->setEnabled(false);
        // Only the person's tap books or cancels: any other answer, or one the page cannot
        // read, leaves the booking as it is and says so.
        if (!answer.empty() && answer != "N") ToastView::me()->show(answer, 3.0);
        else ToastView::me()->show(m_is ? "不能预约，请重新选择" : "不能取消预约", 3.0);
    } else if (isCommit) {
        if (platform::textOf(result["success"]) == "Y") {
            ToastView::me()->show(m_is ? "预约成功！" : "取消预约成功！", 3.0);
            if (requests().pageGone()) return;  // the rest changes only this page
            // Disabling the button keeps a commit that went through from being sent again; the
            // notice is shown for a booking alone.
            if (m_button1) m_button1->setEnabled(false);
            if (m_is) {
                if (m_noticeImage) m_noticeImage->setHidden(false);
                if (m_noticeLabel) m_noticeLabel->setHidden(false);
            }
        } else {
            ToastView::me()->show(m_is ? "预约失败！" : "取消预约失败！", 3.0);
        }
    } else if (isBusList) {
        // The list's content is not read here. Its arrival is the occasion to look for the stored
        // school once more and to reload the table.
        if (m_jxSchool.isNull()) takeStoredSchool();
        else if (m_tableView) m_tableView->reloadData();
    } else if (response) {
        const Value schools = result["array"];
        if (schools.count() == 0 || !schools.isArray()) {
            ToastView::me()->show("查找不到驾校信息，请稍候再试!", 2.0);
            DataCacheManager::getInstance().idleParam(m_schoolKey);
            return;
        }
        for (const auto& school : schools.items()) {
            // The first school whose "wsUrl" equals the service address in use is taken, and
            // storing it under "JxFlag" lets takeStoredSchool find it. With no match m_jxSchool
            // stays as it was.
            if (!jxServiceUrl().isNull() && school["wsUrl"] == jxServiceUrl()) {
                m_jxSchool = school;
                if (m_userInfo.isDict()) m_userInfo.set("JxFlag", school);
                if (m_tableView) m_tableView->reloadData();
                break;
            }
        }
    }
}

void JxYyComViewController::requestError(const ServiceError&, const std::string& address) {
    const bool isCommit = isReplyTo(address, "jx", "precontract");
    // A check or commit that never got an answer would otherwise look like nothing happened.
    if (isCommit || isReplyTo(address, "jx", "checkPrecontract")) ToastView::me()->show(kRequestFailed, 3.0);
}

int JxYyComViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    const Value scId = m_jxSchool["scId"];
    // The shuttle row needs booking mode and an scId that is the text "1"; a numeric 1, a missing
    // id or the cancel mode gives three rows.
    return m_is && scId.isText() && scId.text() == "1" ? 4 : 3;
}

std::shared_ptr<TableViewCell> JxYyComViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                         const IndexPath& indexPath) {
    switch (indexPath.row) {
    case 0: return m_dateCell;
    case 1: return m_jxCell;
    case 2: return m_timeCell;
    default: break;
    }
    // Created on first demand and then kept, so later reloads show the same cell with its chosen
    // bus and do not ask "getBus" again.
    if (!m_busCell) {
        m_busCell = JxYyComBusCell::load();
        m_busCell->loadData(requests());
        relocationFace(true);
    }
    return m_busCell;
}

double JxYyComViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    return indexPath.row == 3 ? kBusRowHeight : kRowHeight;
}

QY_BINDINGS(JxYyComViewController) {
    return Table()
        .outlet("tableView", &Self::m_tableView)
        .outlet("button1", &Self::m_button1)
        .outlet("button2", &Self::m_button2)
        .outlet("noticeImage", &Self::m_noticeImage)
        .outlet("noticeLabel", &Self::m_noticeLabel)
        .outlet("flipImageIVew", &Self::m_flipImageIVew)
        .action("commit:", &Self::commit)
        .action("rechoose:", &Self::rechoose);
}

QY_REGISTER_VIEW_CONTROLLER(JxYyComViewController)

}  // namespace qy
