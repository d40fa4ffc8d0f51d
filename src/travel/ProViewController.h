/*
 * Declares a page that is data source and delegate of its own table and receiver of the service's
 * reply. The reply fills m_zcEntities, the row methods read it, and fitTable turns its count and
 * kRowHeight into the table's frame. The table pointer comes from the outlet binding, so it can be
 * null and is tested before a call is made on it.
 */
#pragma once
// The service items of the charter and rental section.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class ProViewController : public BaseTabViewController,
                          public HttpServiceJsonDelegate,
                          public HttpServiceErrorDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewHeightForRow,
                          public platform::TableViewDidSelectRow {
    QY_CLASS(ProViewController, BaseTabViewController)
public:
    ProViewController();
    // Given to the table as its row height and used by fitTable for the frame; one constant for
    // both keeps them in step.
    static constexpr double kRowHeight = 42.0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
    const platform::Value& zcEntities() const { return m_zcEntities; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

private:
    void fitTable();
    std::shared_ptr<platform::TableView> m_tableView;
    // Kept after sending, because requestJsonFinished passes it to replyUnreadable.
    std::shared_ptr<RentWebServiceAsk> m_rentAsk;
    // Replaced whole by a reply. Row numbers index into it, so a change needs a reload of the
    // table.
    platform::Value m_zcEntities;
};

}  // namespace qy
