#pragma once
// The "more" page of the home screen: the app's version with a version check, the
// operator's information pages, a share page, and emptying the reply cache.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "net/HttpServiceDelegate.h"
#include "platform/view/AlertView.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class ShowMoreViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDidSelectRow,
                               public platform::AlertViewClickedButton,
                               public HttpServiceJsonDelegate,
                               public HttpServiceErrorDelegate,
                               public platform::TabBarControllerDidSelect {
    QY_CLASS(ShowMoreViewController, BaseViewController)
public:
    static constexpr int kRowCount = 7;
    static constexpr double kRowHeight = 40;


    void viewDidLoad() override;

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::string& versionNotice() const { return m_versionNotice; }
    // The text of a row as the table shows it.
    std::string rowText(int row) const;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    // The version reply (other replies are ignored) and any failure of the version request.
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int index) override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;

private:
    void openWeb(const std::string& path, const std::string& title);
    void showVersionNotice(std::string notice);

    std::shared_ptr<platform::TableView> m_tableView;
    std::string m_versionNotice = "已经是最新版本";
};

}  // namespace qy
