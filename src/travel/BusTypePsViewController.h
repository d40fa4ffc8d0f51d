/*
 * Declares a details page that is its own table's data source and takes the replies to its own
 * ask. setCxListInfo starts the ask, and the values stay blank until requestJsonFinished has
 * stored a result.
 */
#pragma once
// A vehicle's details: title, fuel use, luggage room and fuel.

#include <memory>
#include <string>
#include <vector>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class BusTypePsViewController : public BaseViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public platform::TableViewDataSource {
    QY_CLASS(BusTypePsViewController, BaseViewController)
public:
    void viewDidLoad() override;

    const platform::Value& cxListInfo() const { return m_cxListInfo; }
    void setCxListInfo(const platform::Value& vehicle);
    void seePhotos(const std::shared_ptr<platform::View>& sender);
    using BaseViewController::back;
    void back(const std::shared_ptr<platform::View>& sender);
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    // The value shown in row r (empty when the reply had none).
    std::string valueForRow(int row) const;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    // Fixed at four whatever the reply holds; the number must agree with m_titleArray and with
    // kKeys in valueForRow.
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>&, int) override { return 4; }
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::TableView> m_tableView;
    platform::Value m_cxListInfo;
    // Filled in viewDidLoad; a row that has no entry here gets an empty caption.
    std::vector<std::string> m_titleArray;
    // Made on the first setCxListInfo and used again for later vehicles.
    std::shared_ptr<RentWebServiceAsk> m_cxInfoAsk;
    // The last result as it came, replaced whole by each getCXInfo reply.
    platform::Value m_cxInfo;
};

}  // namespace qy
