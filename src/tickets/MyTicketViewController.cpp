/*
 * Shows the ticket user's orders and keeps them matched to whoever is logged in. Each appearance
 * checks the login: logged out, the list is emptied and the login button shown; logged in, the
 * list is asked for unless this user's is already there. A reply has to pass a generation check
 * and a user check before setOrders stores it and reloads the table, whose row methods read
 * m_ticketArrays. Changes to the list go through setOrders, otherwise the table would keep showing
 * the old rows.
 */
#include "tickets/MyTicketViewController.h"

#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/TicketWebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationItem.h"
#include "tickets/BookOrderViewController.h"
#include "tickets/MyTicketInfoCell.h"
#include "tickets/TicketText.h"
#include "ui/BackViewHelper.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

constexpr const char* kCellId = "MyTicketInfoCell";

}  // namespace

// Title and tab item are set at construction, so the tab bar can show them before this page's view
// is loaded.
MyTicketViewController::MyTicketViewController() {
    setTitle("我的票务");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "我的票务", 1));
}

void MyTicketViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    if (m_tableView) {
        auto self = std::dynamic_pointer_cast<MyTicketViewController>(shared_from_this());
        // The table gets weak pointers: the page owns the table, and a strong pointer back would
        // keep both alive.
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
}

void MyTicketViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    // On a tab tap TicketMainViewController has just set the bar's title to this page's own title;
    // this text replaces it.
    tabBar->setTitle("个人中心");
    auto item = tabBar->navigationItem();
    if (!item->leftBarButtonItem()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The item lives in the tab bar's navigation item, so it is made once and holds the page
        // weakly; a strong capture would keep the page alive as long as the button.
        item->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
            if (auto self = std::dynamic_pointer_cast<MyTicketViewController>(weak.lock())) self->back(nullptr);
        }));
    }
    if (auto left = item->leftBarButtonItem())
        if (left->customView()) left->customView()->setHidden(false);
}

void MyTicketViewController::login(const std::shared_ptr<View>&) {
    pushViewController(ClassRegistry::shared().createViewController("newSumbitViewController"));
}

void MyTicketViewController::viewDidAppear(bool animated) {
    BaseTabViewController::viewDidAppear(animated);
    if (!tickets::isTicketLoggedIn()) {
        // Logged out: nobody's orders stay on the page.
        setOrders(Value());
        m_listUser.clear();
        // Makes an ask still in flight stale. requestJsonFinished would turn its reply away while
        // logged out, but requestError has no login check and would still show its toast.
        ++m_askGeneration;
        if (m_loginButton) m_loginButton->setHidden(false);
        if (m_tableView) m_tableView->setHidden(true);
        return;
    }
    if (m_loginButton) m_loginButton->setHidden(true);
    if (m_tableView) m_tableView->setHidden(false);
    const std::string user = tickets::ticketUser();
    // The list is asked once per user; another user's list goes at once.
    if (m_listUser == user && m_ticketArrays) return;
    if (m_listUser != user) setOrders(Value());
    askOrders();
}

void MyTicketViewController::askOrders() {
    // Set before sending, because requestJsonFinished compares it with the current ticket user
    // when the reply comes.
    m_listUser = tickets::ticketUser();
    // With asks 4 and 5 both in flight the counter stands at 5, so the outcome carrying 4 is
    // dropped whichever arrives first.
    const uint64_t generation = ++m_askGeneration;
    auto ask = std::make_shared<TicketWebServiceAsk>();
    ask->setAction("getOrderList");
    auto form = Value::dictionary();
    form.set("userId", m_listUser);
    // Only the outcome of the newest ask is the page's: a list asked for an earlier user (or
    // overtaken by a later ask) is dropped.
    PageAsk how;
    how.onReply = [this, generation](const Value& json, const std::string& address) {
        if (m_askGeneration == generation) requestJsonFinished(json, address);
    };
    how.onFailure = [this, generation](const ServiceError& error, const std::string& address) {
        if (m_askGeneration == generation) requestError(error, address);
    };
    requests().send(ask, form, std::move(how));
}

void MyTicketViewController::setOrders(Value orders) {
    m_ticketArrays = std::move(orders);
    if (m_tableView) m_tableView->reloadData();
}

// The first two returns are silent and leave the list as it is; only a matching reply without an
// array is reported to the user. An empty array is a valid answer and gives a table without rows.
void MyTicketViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "wszf", "getOrderList")) return;
    // A list asked for a user who has since logged out or changed is not shown.
    if (!tickets::isTicketLoggedIn() || m_listUser != tickets::ticketUser()) return;
    auto response = ServiceResponse::initWithJson(json);
    // A reply that gives no response object becomes an empty Value, and so takes the same path as
    // one without an array.
    const Value list = response ? response->result()["array"] : Value();
    if (!list.isArray()) {
        // No list: asked again at the next appearance.
        setOrders(Value());
        ToastView::me()->show("获取订单失败", 3.0);
        return;
    }
    setOrders(list);
}

// The list needs no clearing here: it was already empty when the ask went out, so the next
// appearance asks again.
void MyTicketViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("tickets", "order list failed: " + error.description());
    ToastView::me()->show("获取订单失败", 3.0);
}

int MyTicketViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    // The count is read only from an array; the empty Value held before a reply or after logout
    // gives 0 rows.
    return int(m_ticketArrays.isArray() ? m_ticketArrays.count() : 0);
}

std::shared_ptr<TableViewCell> MyTicketViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                           const IndexPath& indexPath) {
    auto cell = tickets::reusableCell<MyTicketInfoCell>(table, kCellId);
    // A plain cell stands in when no MyTicketInfoCell can be made, so the table is not handed a
    // null cell.
    if (!cell) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellId);
    cell->setTicketInfo(m_ticketArrays[indexPath.row]);
    return cell;
}

void MyTicketViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    const std::string orderId = platform::textOf(m_ticketArrays[indexPath.row]["orderId"]);
    pushViewController(std::make_shared<BookOrderViewController>(orderId));
}

QY_BINDINGS(MyTicketViewController) {
    return Table()
        .outlet("loginButton", &Self::m_loginButton)
        .outlet("tableView", &Self::m_tableView)
        .action("login:", &Self::login);
}

QY_REGISTER_VIEW_CONTROLLER(MyTicketViewController)

}  // namespace qy
