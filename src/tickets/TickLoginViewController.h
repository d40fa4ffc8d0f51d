/*
 * Declares a page that is at once the data source of its one-row table, the delegate of the
 * keyboard toolbar and the listener for TicketLogin's outcome.
 */
#pragma once
// The ticket login page: one row with user id and password; a successful login closes it.

#include <memory>

#include "jx/JXLoginCells.h"
#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "tickets/TicketLogin.h"
#include "ui/BaseViewController.h"

namespace qy {

class TickLoginViewController : public BaseViewController,
                                public TickLoginDelegate,
                                public KeyBoardWithToolBarDelegate,
                                public platform::TableViewDataSource,
                                public platform::TableViewHeightForRow {
    QY_CLASS(TickLoginViewController, BaseViewController)
public:

    void viewDidLoad() override;
    void login(const std::shared_ptr<platform::View>& sender);

    void loginSuccess(const platform::Value& result) override;
    // Neither outcome method is called when the request fails or the reply cannot be read:
    // TicketLogin then only shows a toast.
    void loginError(const platform::Value& result) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override {
        return 88.0;
    }

    const std::shared_ptr<JXLoginInputCell>& loginCell() const { return m_loginCell; }

private:
    // Held by the page, not by the table's reuse. It is null until viewDidLoad, and stays so if
    // the interface file gives no such cell; login then finds both texts empty and stops at the
    // first toast.
    std::shared_ptr<JXLoginInputCell> m_loginCell;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TableView> m_tableView;
};

}  // namespace qy
