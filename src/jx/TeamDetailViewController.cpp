/*
 * Shows a team's figures in one table section and its members in another, with a button to join
 * the team or to change to it. loadWithName() starts the chain: it asks for the figures, and the
 * reply to that sends the request for the members. All replies come in through
 * requestJsonFinished() and are told apart by address. The student's own team, read in
 * viewDidLoad(), decides whether the button joins at once or first asks if a change is allowed.
 */
#include "jx/TeamDetailViewController.h"

#include "account/LoginState.h"
#include "jx/CommonParam.h"
#include "jx/JxPageSupport.h"
#include "jx/JxYyCells.h"
#include "jx/TeacherInfoViewController.h"
#include "jx/TeamParams.h"
#include "jx/UpdateTeamViewController.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

const char* const kRateCell = "JxYySelectPickerCell";
const char* const kMemberCell = "UITableViewCell_teammember";

// Decides the colour of a row's value: Name is plain gray, while Rate and Booking go through
// jx::teamRateColor, Booking with its second argument true.
enum class Rule { Name, Rate, Booking };
struct InfoRow {
    const char* caption;
    const char* key;  // in the team figures; none for the name row
    Rule rule;
};
// The order here is the order on screen, and the row count comes from the size of this table, so a
// new entry needs no other change to appear.
const InfoRow kInfoRows[] = {
    {"团队名称:", nullptr, Rule::Name},          {"场内合格率:", "inpassrate", Rule::Rate},
    {"场外合格率:", "outpassrate", Rule::Rate},  {"综合合格率:", "intepassrate", Rule::Rate},
    {"满意度:", "satisfied", Rule::Rate},        {"预约率:", "preconrate", Rule::Booking},
};

// The figures and the member list are both asked for with this same form, which carries only the
// team name.
Value teamForm(const Value& name) {
    CheckTeamNumParam param;
    param.setStrTeamName(name);
    return param.param();
}

}  // namespace

TeamDetailViewController::TeamDetailViewController() {
    setTitle("团队详情");
}

void TeamDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    m_myTeam = jx::studentTeam();
    if (m_myTeam && m_button) m_button->setTitle("切换团队");
    // This cell is loaded only to learn the text colour the interface file gives a value;
    // tableViewCellForRow goes back to it for rates without a colour of their own.
    if (auto fresh = JxYySelectPickerCell::load(); fresh->second()) m_valueColor = fresh->second()->textColor();
    if (m_tableView) {
        auto self = shared_from_this();
        m_tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
        m_tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    }
}

std::string TeamDetailViewController::teamText() const { return platform::textOf(m_teamName); }

// Works one way only: false neither shows the button again nor restores the list's frame. Called
// before the outlets are connected, it just records the flag.
void TeamDetailViewController::setIsMy(bool isMy) {
    m_isMy = isMy;
    if (!isMy) return;
    if (m_button) m_button->setHidden(true);
    if (m_tableView) {
        // without the button the list takes the whole page, 3 points below the bar
        const Rect f = m_tableView->frame();
        // In a superview 416 high the list gets y 3 and height 413. Without a superview its
        // present bottom edge is kept, and max() stops the height from going negative.
        const double bottom = m_tableView->superview() ? m_tableView->superview()->bounds().height() : f.maxY();
        m_tableView->setFrame(Rect(f.x(), 3, f.width(), std::max(0.0, bottom - 3)));
    }
}

void TeamDetailViewController::loadWithName(const Value& name, bool isMy) {
    m_teamName = name;
    setIsMy(isMy);
    // Without a name the page records its state and asks for nothing.
    if (!name) return;
    // Prepared here but sent by infoReply(), so the members are not asked for when the figures
    // request fails.
    m_getAsk = jx::makeAsk("getTeamMember");
    m_getTeamInfoAsk = jx::makeAsk("getTeamInfo");
    requests().send(m_getTeamInfoAsk, teamForm(name));
}

// A student without a team joins straight away. One who has a team only asks here whether a change
// is allowed; checkUpdateReply() carries on from the answer.
void TeamDetailViewController::choose(const std::shared_ptr<View>&) {
    if (!m_teamName) return;
    if (m_myTeam) {
        if (!m_checkUpdateAsk) m_checkUpdateAsk = jx::makeAsk("checkUpdateTeam");
        CommonParam param;
        param.setStrStuId(jxStudentId());
        requests().sendCached(m_checkUpdateAsk, param.param(), {.once = true});
    } else {
        if (!m_insertTeamAsk) m_insertTeamAsk = jx::makeAsk("insertTeam");
        InsertTeamParam param;
        param.setStrStuId(jxStudentId());
        param.setStrTeamName(m_teamName);
        PageAsk how{.once = true};
        // The server has the student in the team now, whether or not this page is still open.
        how.onReplyEvenIfGone = [team = m_teamName, student = jxStudentId()](const Value& json) {
            // The lambda holds copies of the team and the student and not the page, so
            // joinedTeam() has to stay static. The student is the one who sent the request, even
            // if the login has changed by the time the reply comes.
            if (joinedTeam(json)) jx::setStudentTeam(team, student);
        };
        requests().send(m_insertTeamAsk, param.param(), std::move(how));
    }
}

// A reply from any other address is ignored.
void TeamDetailViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (isReplyTo(address, "jx", "getTeamMember")) {
        memberReply(json);
    } else if (isReplyTo(address, "jx", "getTeamInfo")) {
        infoReply(json);
    } else if (isReplyTo(address, "jx", "insertTeam")) {
        insertReply(json);
    } else if (isReplyTo(address, "jx", "checkUpdateTeam")) {
        checkUpdateReply(json);
    }
}

void TeamDetailViewController::infoReply(const Value& json) {
    // Sent before the reply is looked at, so a team without figures still gets its member list.
    requests().sendCached(m_getAsk, teamForm(m_teamName));
    auto response = ServiceResponse::initWithJson(json);
    m_teamDetailInfo = response && response->result().isDict() ? response->result() : Value();
    if (!m_teamDetailInfo) ToastView::me()->show("查询不到" + teamText() + "的团队基本信息", 3.0);
    // Runs after a failed lookup too, so figures from an earlier load do not stay on screen.
    if (m_tableView) m_tableView->reloadData();
}

void TeamDetailViewController::memberReply(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    const Value lists = response ? response->result()["lists"] : Value();
    // Anything but an array is dropped, which leaves the member section with no rows and no
    // header.
    m_teachers = lists.isArray() ? lists : Value();
    if (!hasMembers()) ToastView::me()->show("查询不到" + teamText() + "的团队信息", 3.0);
    if (m_tableView) m_tableView->reloadData();
}

// Only the exact text "Y" counts as joined; a reply that cannot be read counts as a refusal. The
// toast and the stored team both rest on this one test.
bool TeamDetailViewController::joinedTeam(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    return response && response->result()["success"] == Value("Y");
}

// Only tells the student the outcome. The new team is recorded by the callback set in choose(),
// which does not depend on this page.
void TeamDetailViewController::insertReply(const Value& json) {
    const bool joined = joinedTeam(json);
    ToastView::me()->show("选择团队" + teamText() + (joined ? "成功!" : "失败!"), 3.0);
}

void TeamDetailViewController::checkUpdateReply(const Value& json) {
    auto response = ServiceResponse::initWithJson(json);
    // One field carries both the permission and the reason: "Y" allows the change, and any other
    // text is shown to the student as it stands.
    const Value canStr = response ? response->result()["canStr"] : Value();
    if (canStr != Value("Y")) {
        ToastView::me()->show(platform::textOf(canStr), 3.0);
        return;
    }
    auto nav = navigationController();
    auto page = std::dynamic_pointer_cast<UpdateTeamViewController>(
        ClassRegistry::shared().createViewController("UpdateTeamViewController"));
    // Both are checked before the push, so a page that could not be created leaves the navigation
    // untouched.
    if (!nav || !page) return;
    nav->pushViewController(page, true);
    // The chosen team goes first and the present one second. The present team is read again here
    // instead of taken from m_myTeam, which dates from when the page loaded.
    page->loadWithNew(m_teamName, jx::studentTeam());
}

void TeamDetailViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
    std::string text;
    // An error without an address is reported as a failed member request. One from an unknown
    // address leaves the text empty and is only logged.
    if (address.empty() || isReplyTo(address, "jx", "getTeamMember")) {
        text = "获取团队信息服务请求失败!";
    } else if (isReplyTo(address, "jx", "getTeamInfo")) {
        text = "获取团队" + teamText() + "的基本信息服务请求失败!";
    } else if (isReplyTo(address, "jx", "insertTeam")) {
        text = "选择团队" + teamText() + "服务请求失败!";
    } else if (isReplyTo(address, "jx", "checkUpdateTeam")) {
        // the tap on 切换团队 was answered with nothing the page can use: say so
        text = "切换团队服务请求失败，请稍后再试";
    }
    if (!text.empty()) ToastView::me()->show(text, 3.0);
}

int TeamDetailViewController::numberOfSectionsInTableView(const std::shared_ptr<TableView>&) { return 2; }

int TeamDetailViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int section) {
    // The figure rows are there from the start, before any reply; the member rows appear once
    // memberReply() has stored a list.
    return section == 0 ? int(std::size(kInfoRows)) : int(m_teachers.count());
}

std::shared_ptr<TableViewCell> TeamDetailViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                            const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<JxYySelectPickerCell>(table->dequeueReusableCell(kRateCell));
        if (!cell) {
            cell = JxYySelectPickerCell::load();
            cell->setReuseIdentifier(kRateCell);
            // Needed only on a new cell, since a reused one keeps its arrow hidden.
            if (cell->arrow()) cell->arrow()->setHidden(true);
        }
        // Keeps the index inside the table: with six entries, row 7 would become 5.
        const auto& row = kInfoRows[std::clamp(indexPath.row, 0, int(std::size(kInfoRows)) - 1)];
        // The name row has no key and shows the name the page was opened with, so it is filled
        // even when the figures are missing.
        const Value value = row.key ? m_teamDetailInfo[row.key] : m_teamName;
        if (cell->first()) cell->first()->setText(row.caption);
        if (auto second = cell->second()) {
            second->setText(platform::textOf(value));
            std::optional<Color> colour;
            if (row.rule == Rule::Name) colour = Color::gray();
            else colour = jx::teamRateColor(value.doubleValue(), row.rule == Rule::Booking);
            // A rate without a colour of its own must not keep the one of the row this cell showed before.
            second->setTextColor(colour ? *colour : m_valueColor);
        }
        return cell;
    }
    auto cell = table->dequeueReusableCell(kMemberCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kMemberCell);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    }
    // Row n shows entry n of m_teachers, the same index tableViewDidSelectRow uses to open the
    // coach.
    cell->textLabel()->setText(platform::textOf(m_teachers[indexPath.row]["name"]));
    return cell;
}

std::string TeamDetailViewController::tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int section) {
    if (section == 0) return "团队基本信息";
    return hasMembers() ? "团队成员" : std::string();
}

// Follows the title, so the member header takes no space until there are members and the two
// cannot disagree.
double TeamDetailViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>& table, int section) {
    return tableViewTitleForHeaderInSection(table, section).empty() ? 0 : 30;
}

void TeamDetailViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    // Rows of the first section open nothing. The row is checked against the list as it is now,
    // which a later reply may have replaced.
    if (indexPath.section != 1 || indexPath.row < 0 || size_t(indexPath.row) >= m_teachers.count()) return;
    auto nav = navigationController();
    auto page = std::dynamic_pointer_cast<TeacherInfoViewController>(
        ClassRegistry::shared().createViewController("TeacherInfoViewController"));
    if (!nav || !page) return;
    nav->pushViewController(page, true);
    // Set after the push, the order the coach page expects; this call is what starts its request.
    page->setTeacher(m_teachers[indexPath.row]);
}

QY_BINDINGS(TeamDetailViewController) {
    return Table()
        .outlet("button", &Self::m_button)
        .outlet("tableView", &Self::m_tableView)
        .outlet("tableView1", &Self::m_tableView1)
        .action("choose:", &Self::choose);
}
// Pages are created by class name through ClassRegistry, as this page does for the two it opens,
// so the registered name has to match the text used there.
QY_REGISTER_VIEW_CONTROLLER(TeamDetailViewController)

}  // namespace qy
