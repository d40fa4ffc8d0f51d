/*
 * Builds the login form from a single JXLoginInputCell and hands its two texts to the shared
 * TicketLogin. viewDidLoad makes the cell once and keeps it, so login can read the fields straight
 * from it. The answer comes back through the TickLoginDelegate methods: a success pops the page, a
 * refusal leaves it open.
 */
#include "tickets/TickLoginViewController.h"

#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

void TickLoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Made before the toolbar and the table are set up, as both take their contents from this
    // cell.
    m_loginCell = std::dynamic_pointer_cast<JXLoginInputCell>(InterfaceFile::firstTopLevelObject("JXLoginInputCell").view);
    // The row is the school login's; here it asks for the ticket account.
    if (m_loginCell && m_loginCell->user()) m_loginCell->user()->setPlaceholder("晴屿e站账号");
    auto self = std::dynamic_pointer_cast<TickLoginViewController>(shared_from_this());
    if (auto bar = toolBar()) {
        bar->setDelegate(std::weak_ptr<KeyBoardWithToolBarDelegate>(self));
        if (m_loginCell) bar->setControlList({m_loginCell->user(), m_loginCell->password()});
    }
    if (m_tableView) {
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
        m_tableView->reloadData();
    }
    setTitle("晴屿e站-登录");
    backAble();
}

std::shared_ptr<TableViewCell> TickLoginViewController::tableViewCellForRow(const std::shared_ptr<TableView>&,
                                                                            const IndexPath&) {
    // The same cell is returned every time instead of a dequeued one, so typed text survives a
    // reload.
    if (m_loginCell) return m_loginCell;
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "JXLoginInputCell");
}

void TickLoginViewController::login(const std::shared_ptr<View>&) {
    const std::string user = m_loginCell && m_loginCell->user() ? m_loginCell->user()->text() : std::string();
    const std::string password =
        m_loginCell && m_loginCell->password() ? m_loginCell->password()->text() : std::string();
    if (user.empty()) {
        ToastView::me()->show("请输入用户名", 3.0);
        return;
    }
    if (password.empty()) {
        ToastView::me()->show("请输入密码", 3.0);
        return;
    }
    view()->endEditing(true);
    auto shared = TicketLogin::me();
    // TicketLogin has one listener and holds it weakly. It is set again at every login, so the
    // page that asked last is the one told.
    shared->setLoginDelegate(std::dynamic_pointer_cast<TickLoginDelegate>(shared_from_this()));
    shared->login(user, password, requests());
}

void TickLoginViewController::loginSuccess(const Value&) {
    if (auto nav = navigationController()) {
        // The reply may come when another page is on top; popping then would close that page
        // instead of this one.
        if (nav->topViewController() == shared_from_this()) nav->popViewController(true);
    }
}

// The page stays for another try; TicketLogin has toasted the reason.
void TickLoginViewController::loginError(const Value&) {}

QY_BINDINGS(TickLoginViewController) {
    return Table()
        .outlet("scrollView", &Self::m_scrollView)
        .outlet("tableView", &Self::m_tableView)
        .action("login:", &Self::login);
}

QY_REGISTER_VIEW_CONTROLLER(TickLoginViewController)

}  // namespace qy
