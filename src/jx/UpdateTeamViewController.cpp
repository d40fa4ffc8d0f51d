/*
 * Runs the team switch form: the student picks a reason and, where it concerns a coach, a coach,
 * and commit posts them with both team names. The two action sheets share this object as delegate
 * and data source, so the picker callbacks tell them apart by comparing pointers. viewDidLoad has
 * to come before loadWithNew, changeResean and commit, because it creates the ask, the reason
 * sheet and the reason list they use. Replies are routed by address in requestJsonFinished; the
 * coach reply fills m_teamTeachers, from which the second sheet takes its rows.
 */
#include "jx/UpdateTeamViewController.h"

#include "account/LoginState.h"
#include "jx/JxPageSupport.h"
#include "jx/TeamParams.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

UpdateTeamViewController::UpdateTeamViewController() {
    setTitle("团队切换");
}

void UpdateTeamViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto self = shared_from_this();
    if (auto bar = toolBar()) {
        bar->setControlList({m_reseanInput});
        bar->setDelegate(std::dynamic_pointer_cast<KeyBoardWithToolBarDelegate>(self));
    }
    if (m_containView) {
        m_containView->layer().cornerRadius = 8;
        m_containView->layer().masksToBounds = true;
    }
    if (m_reseanInput) {
        m_reseanInput->layer().cornerRadius = 5;
        m_reseanInput->layer().borderColor = Color::lightGray();
        m_reseanInput->layer().borderWidth = 1;
        m_reseanInput->layer().masksToBounds = true;
    }
    // The order matters: setReseanIndex and commit take index 0 as the reason without a coach and
    // higher ones as about a coach, so a new reason must not go in front.
    m_reseans = {"无可预约时间", "教练教学质量差", "教练服务态度差"};
    m_cResean = m_reseans[0];
    if (m_reseanButton) m_reseanButton->setTitle(m_cResean);
    m_sheet = MyActionSheet::create();
    m_sheet->setDelegate(std::dynamic_pointer_cast<PickerViewDelegate>(self));
    m_sheet->setDataSource(std::dynamic_pointer_cast<PickerViewDataSource>(self));
    m_teachers = jx::makeAsk("getTeamMember");
}

void UpdateTeamViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    showTeams();
}

// Runs from both loadWithNew and viewDidAppear, so the names show whichever comes last; a label
// not bound yet is skipped.
void UpdateTeamViewController::showTeams() {
    if (m_oldLabel) m_oldLabel->setText(platform::textOf(m_oldTeamName));
    if (m_newLabel) m_newLabel->setText(platform::textOf(m_newTeamName));
}

void UpdateTeamViewController::loadWithNew(const Value& newTeam, const Value& oldTeam) {
    m_newTeamName = newTeam;
    m_oldTeamName = oldTeam;
    // The push has already shown the page, so the names go up now as well.
    showTeams();
    CheckTeamNumParam param;
    // A none oldTeam stores no field, so the form then goes out without strTeamName.
    param.setStrTeamName(oldTeam);
    requests().sendCached(m_teachers, param.param());
}

// Keeps the whole coach record, not just the name: currentRowOfSheet looks it up in
// m_teamTeachers, and commit reads its "name".
void UpdateTeamViewController::setSelectedTeacher(Value coach) {
    m_selectedTeacher = std::move(coach);
    if (m_jlButton) m_jlButton->setTitle(platform::textOf(m_selectedTeacher["name"]));
}

void UpdateTeamViewController::changeResean(const std::shared_ptr<View>&) { m_sheet->showInView(view()); }

void UpdateTeamViewController::changeTeacher(const std::shared_ptr<View>&) {
    if (m_teamTeachers.count() == 0) return;
    // Built on first use and then kept. Until then m_sheet1 is null, so the picker callbacks test
    // it before comparing; otherwise a null picker would match it.
    if (!m_sheet1) {
        auto self = shared_from_this();
        m_sheet1 = MyActionSheet::create();
        m_sheet1->setDelegate(std::dynamic_pointer_cast<PickerViewDelegate>(self));
        m_sheet1->setDataSource(std::dynamic_pointer_cast<PickerViewDataSource>(self));
    }
    m_sheet1->showInView(view());
}

int UpdateTeamViewController::numberOfComponentsInPickerView(const std::shared_ptr<PickerView>&) { return 1; }

int UpdateTeamViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>& picker, int) {
    if (m_sheet1 && picker == m_sheet1) return int(m_teamTeachers.count());
    return int(m_reseans.size());
}

std::string UpdateTeamViewController::pickerViewTitleForRow(const std::shared_ptr<PickerView>& picker, int row, int) {
    if (m_sheet1 && picker == m_sheet1) return platform::textOf(m_teamTeachers[row]["name"]);
    return row >= 0 && size_t(row) < m_reseans.size() ? m_reseans[size_t(row)] : std::string();
}

void UpdateTeamViewController::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet& sheet) {
    if (index < 0) return;
    if (&sheet == m_sheet1.get()) {
        // A new getTeamMember reply can replace the list while the sheet is open, so the index is
        // checked against the present size.
        if (size_t(index) < m_teamTeachers.count()) setSelectedTeacher(m_teamTeachers[index]);
        return;
    }
    if (&sheet != m_sheet.get() || size_t(index) >= m_reseans.size()) return;
    m_cResean = m_reseans[size_t(index)];
    if (m_reseanButton) m_reseanButton->setTitle(m_cResean);
    setReseanIndex(index);
}

int UpdateTeamViewController::currentRowOfSheet(MyActionSheet& sheet) {
    return &sheet == m_sheet1.get() ? MyActionSheet::rowOf(m_teamTeachers, m_selectedTeacher) : m_reseanIndex;
}

// Sets the index and the layout only; m_cResean and the title of m_reseanButton are set by
// didSelectedView before it calls this. Index 0 gives a box height of 135 with the button at y
// 178, index 1 or 2 gives 268 and 310, so the button moves along with the lower edge of the box.
void UpdateTeamViewController::setReseanIndex(int index) {
    m_reseanIndex = index;
    const bool aboutCoach = index != 0;
    // The casts give the list one element type; an unbound outlet stays null through its cast and
    // is skipped.
    for (const std::shared_ptr<View>& v : {std::static_pointer_cast<View>(m_reseanInput), std::static_pointer_cast<View>(m_jlButton),
                                           std::static_pointer_cast<View>(m_jlLabel)})
        if (v) v->setHidden(!aboutCoach);
    View::beginAnimations("resean");
    if (m_containView) {
        const Rect f = m_containView->frame();
        m_containView->setFrame(Rect(f.x(), f.y(), m_containView->bounds().width(), aboutCoach ? 268 : 135));
    }
    if (m_commitButton) {
        const Rect f = m_commitButton->frame();
        m_commitButton->setFrame(Rect(f.x(), aboutCoach ? 310 : 178, f.width(), f.height()));
    }
    View::commitAnimations();
}

void UpdateTeamViewController::scrollTo(double y) {
    if (!m_scrollView) return;
    View::animate(0.2, 0, AnimationCurve::Linear, {}, [&] { m_scrollView->setContentOffset(Point{0, y}); });
}

// Scrolls 15 points further than asked: an offset of 100 ends at 115. didClickDoneButton goes back
// to 0.
void UpdateTeamViewController::calcContentOffset(int offset) { scrollTo(offset + 15); }

void UpdateTeamViewController::didClickDoneButton() { scrollTo(0); }

void UpdateTeamViewController::commit(const std::shared_ptr<View>&) {
    if (requests().committing()) return;
    if (!m_update) m_update = jx::makeAsk("updateTeam");
    UpdateTeamParam param;
    param.setStrStuId(jxStudentId());
    // setReseanIndex stores whatever it is given, so the index is clamped here: with three
    // reasons, 7 becomes 2 and -1 becomes 0. The list must not be empty, or the upper bound would
    // be -1.
    param.setStrReason(m_reseans.at(size_t(std::clamp(m_reseanIndex, 0, int(m_reseans.size()) - 1))));
    param.setStrTeamNameNew(m_newTeamName);
    param.setStrTeamNameOld(m_oldTeamName);
    // The coach reply preselects a coach even while reason 0 is chosen, so the index test is what
    // keeps that name out of the form.
    if (m_reseanIndex > 0 && m_selectedTeacher) param.setStrTeaName(m_selectedTeacher["name"]);
    PageAsk how{.once = true};
    // The server has moved the student, whether or not this form is still open.
    how.onReplyEvenIfGone = [team = m_newTeamName, student = jxStudentId()](const Value& json) {
        // Works only on the copies of team and student taken at sending, since the page may be
        // gone by now and the login may have changed. A refused switch leaves the stored team
        // alone.
        if (!switched(json)) return;
        jx::setStudentTeam(team, student);
        jx::forgetSwitchPermission(student);
    };
    requests().send(m_update, param.param(), std::move(how));
}

// Asked by both the handler in commit and requestJsonFinished, so the stored team and the page
// agree on the outcome. An unreadable reply counts as not switched, as does a "success" other than
// the text "Y".
bool UpdateTeamViewController::switched(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    return response && response->result()["success"] == Value("Y");
}

void UpdateTeamViewController::requestJsonFinished(const Value& json, const std::string& address) {
    auto response = ServiceResponse::initWithJson(json);
    if (isReplyTo(address, "jx", "getTeamMember")) {
        const Value lists = response ? response->result()["lists"] : Value();
        // Anything but an array is dropped, so a malformed reply ends in the same message as an
        // empty list.
        m_teamTeachers = lists.isArray() ? lists : Value();
        if (m_teamTeachers.count() == 0) {
            ToastView::me()->show("查询不到原团队教师信息!", 3.0);
        } else if (!m_selectedTeacher) {
            // Gives commit a name to send without a visit to the sheet; a coach already chosen
            // survives a later reply.
            setSelectedTeacher(m_teamTeachers[0]);
        }
    } else if (isReplyTo(address, "jx", "updateTeam")) {
        if (switched(json)) {
            back();
        } else {
            ToastView::me()->show("切换团队失败，请稍后再试!", 3.0);
        }
    }
}

void UpdateTeamViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
    const bool update = isReplyTo(address, "jx", "updateTeam");
    // An error without an address is told as a failed coach query; one from an unrelated action is
    // only logged.
    if (address.empty() || isReplyTo(address, "jx", "getTeamMember")) {
        ToastView::me()->show("查询原团队教师信息服务请求失败，请稍后再试", 5.0);
    } else if (update) {
        ToastView::me()->show("切换团队服务请求失败，请稍后再试", 5.0);
    }
}

QY_BINDINGS(UpdateTeamViewController) {
    return Table()
        .outlet("oldLabel", &Self::m_oldLabel)
        .outlet("newLabel", &Self::m_newLabel)
        .outlet("reseanButton", &Self::m_reseanButton)
        .outlet("jlLabel", &Self::m_jlLabel)
        .outlet("jlButton", &Self::m_jlButton)
        .outlet("reseanInput", &Self::m_reseanInput)
        .outlet("containView", &Self::m_containView)
        .outlet("commitButton", &Self::m_commitButton)
        .outlet("scrollView", &Self::m_scrollView)
        .action("changeResean:", &Self::changeResean)
        .action("changeTeacher:", &Self::changeTeacher)
        .action("commit:", &Self::commit);
}
QY_REGISTER_VIEW_CONTROLLER(UpdateTeamViewController)

}  // namespace qy
