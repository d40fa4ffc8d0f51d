#pragma once
// Base of the module tab bars. It answers the table questions as an empty table; no tab
// bar shows one. Its requests go out through requests(), as a page's do.

#include <memory>

#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"
#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/PageRequests.h"

namespace qy {

class BaseTableViewController : public platform::TabBarController,
                                public virtual HttpServiceDelegate,
                                public platform::TableViewDataSource {
    QY_CLASS(BaseTableViewController, platform::TabBarController)
public:
    using platform::TabBarController::TabBarController;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    PageRequests& requests() { return m_requests; }
    const PageRequests& requests() const { return m_requests; }

    std::shared_ptr<HttpService> service() const { return m_service; }
    void setService(std::shared_ptr<HttpService> s) { m_service = std::move(s); }

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, int) override { return 0; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath&) override;

private:
    std::shared_ptr<HttpService> m_service;
    PageRequests m_requests{*this};
};

}  // namespace qy
