/*
 * Lists the teams in a table, with the student's own team in a section above the others when there
 * is one, and opens the detail page of the row tapped. The list is requested each time the page
 * appears and again when kStudentTeamChanged is posted. Both paths refresh m_myTeam before
 * sending, because the reply handler uses it to take the own team out of the list. The handler
 * then stores m_teamList and reloads the table, whose callbacks read these two fields.
 */
#include "jx/ChooseTeamViewController.h"

#include "account/LoginState.h"
#include "jx/JxPageSupport.h"
#include "jx/TeamDetailViewController.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Separate identifiers keep separate reuse queues for the own row and the other rows, though both
// kinds of cell are set up alike.
const char* const kMyTeamCell = "UITableViewCellMyTeam";
const char* const kTeamCell = "UITableViewCellTeam";

}  // namespace

ChooseTeamViewController::ChooseTeamViewController() { setTitle("团队"); }

void ChooseTeamViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        auto self = shared_from_this();
        m_tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
        m_tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    }
    m_myTeam = jx::studentTeam();
    // Made once here and sent again by viewDidAppear and the observer, so both rely on viewDidLoad
    // having run.
    m_ask = jx::makeAsk("getTeaTeamNames");
    // A join or switch answered after this list reappeared.
    std::weak_ptr<ChooseTeamViewController> weak = std::static_pointer_cast<ChooseTeamViewController>(shared_from_this());
    // The handler captures the page weakly so that the observer does not keep it alive.
    NotificationCenter::defaultCenter().addObserver(weak, jx::kStudentTeamChanged, [weak](const Notification&) {
        auto page = weak.lock();
        // The page object can outlive its time on screen, so a successful lock alone does not
        // justify a new request.
        if (!page || page->requests().pageGone()) return;
        page->m_myTeam = jx::studentTeam();
        page->requests().sendCached(page->m_ask, Value::dictionary());
    });
}

void ChooseTeamViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    m_myTeam = jx::studentTeam();
    m_ask->setAction("getTeaTeamNames");
    requests().sendCached(m_ask, Value::dictionary());
}

// A reply without a "lists" array becomes an empty list, which clears the rows shown before.
void ChooseTeamViewController::requestJsonFinished(const Value& json, const std::string&) {
    auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    // The stored reply is shared: work on a copy.
    Value list = response->result()["lists"].isArray() ? response->result()["lists"].copy() : Value();
    if (m_myTeam && list.count() > 0) {
        Value own;
        // With several teams of that name, the last one is taken as the own team.
        for (const auto& team : list.items())
            if (team["teamName"] == m_myTeam) own = team;
        if (own) {
            // Runs backwards because removing an entry shifts those after it: with entry 2
            // removed, entry 1 is next and has not moved. The whole entry is compared, so a team
            // that shares only the name stays listed.
            for (size_t i = list.count(); i-- > 0;)
                if (list[i] == own) list.removeAt(i);
        }
    }
    m_teamList = list;
    if (m_tableView) m_tableView->reloadData();
}

// m_teamList is left as it was, so a failed refresh does not empty the table.
void ChooseTeamViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
    ToastView::me()->show("查询团队失败!", 3.0);
}

int ChooseTeamViewController::numberOfSectionsInTableView(const std::shared_ptr<TableView>&) {
    m_total = m_myTeam ? 2 : 1;
    return m_total;
}

int ChooseTeamViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int section) {
    // Without an own team, section 0 is the full list and falls through to the count below.
    if (hasOwnSection() && section == 0) return 1;
    return int(m_teamList.count());
}

std::shared_ptr<TableViewCell> ChooseTeamViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                            const IndexPath& indexPath) {
    const bool own = hasOwnSection() && indexPath.section == 0;
    const char* identifier = own ? kMyTeamCell : kTeamCell;
    auto cell = table->dequeueReusableCell(identifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    }
    // Set on every call, since a dequeued cell still shows the text of its former row.
    cell->textLabel()->setText(platform::textOf(own ? m_myTeam : m_teamList[indexPath.row]["teamName"]));
    return cell;
}

// The second section's title carries both the hint and the caption of the list, parted by blank
// lines. Without an own team there is no title, so the view callback returns null and the height
// is 0.
std::string ChooseTeamViewController::tableViewTitleForHeaderInSection(const std::shared_ptr<TableView>&, int section) {
    if (!hasOwnSection()) return {};
    return section == 0 ? "我的团队" : std::string(kHint) + "\n\n\n其他团队";
}

std::shared_ptr<View> ChooseTeamViewController::tableViewViewForHeaderInSection(const std::shared_ptr<TableView>& table,
                                                                               int section) {
    // The hint runs over several lines, which a plain header title cannot.
    const std::string title = tableViewTitleForHeaderInSection(table, section);
    if (title.empty()) return nullptr;
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setNumberOfLines(0);
    label->setFont(section == 0 ? Font::boldSystem(16) : Font::system(13));
    label->setTextColor(section == 0 ? Color::black() : Color::darkGray());
    label->setBackgroundColor(Color::clear());
    return label;
}

double ChooseTeamViewController::tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>&, int section) {
    if (!hasOwnSection()) return 0;
    // The taller header makes room for the hint's several lines; a longer hint needs this value
    // raised too.
    return section == 0 ? 30 : 120;
}

void ChooseTeamViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    table->deselectRow(indexPath, true);
    if (hasOwnSection() && indexPath.section == 0) {
        openTeam(m_myTeam, true);
    } else if (indexPath.row >= 0 && size_t(indexPath.row) < m_teamList.count()) {
        openTeam(m_teamList[indexPath.row]["teamName"], false);
    }
}

// Both the navigation controller and the new page are checked before anything is pushed, so a
// failure leaves the list on screen. Loading starts only after the push.
void ChooseTeamViewController::openTeam(const Value& name, bool isMy) {
    auto nav = navigationController();
    auto page = std::dynamic_pointer_cast<TeamDetailViewController>(
        ClassRegistry::shared().createViewController("TeamDetailViewController"));
    if (!nav || !page) return;
    nav->pushViewController(page, true);
    page->loadWithName(name, isMy);
}

QY_BINDINGS(ChooseTeamViewController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(ChooseTeamViewController)

}  // namespace qy
