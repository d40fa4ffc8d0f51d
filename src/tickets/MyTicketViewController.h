#pragma once
// My tickets: the orders of the user logged in to the ticket service; a tapped order opens
// its payment page. Logged out, the page offers the login instead. The list belongs to the
// user it was asked for: it is dropped at logout and asked again for another user.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class MyTicketViewController : public BaseTabViewController,
                               public HttpServiceJsonDelegate,
                               public HttpServiceErrorDelegate,
                               public platform::TableViewDataSource,
                               public platform::TableViewHeightForRow,
                               public platform::TableViewDidSelectRow {
    QY_CLASS(MyTicketViewController, BaseTabViewController)
public:
    MyTicketViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
    void login(const std::shared_ptr<platform::View>& sender);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override {
        return 156.0;
    }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    const platform::Value& ticketArrays() const { return m_ticketArrays; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::Button>& loginButton() const { return m_loginButton; }

private:
    void askOrders();
    void setOrders(platform::Value orders);

    std::shared_ptr<platform::Button> m_loginButton;
    std::shared_ptr<platform::TableView> m_tableView;
    platform::Value m_ticketArrays;
    // The ticket user the list (or the ask in flight) belongs to.
    std::string m_listUser;
    // Counts asks; only the newest one's outcome is taken.
    uint64_t m_askGeneration = 0;
};

}  // namespace qy
