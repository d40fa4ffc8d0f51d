#pragma once
// The vehicle types of the charter and rental section, and the vehicles of the chosen type.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/RentWebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class BusTypeViewController : public BaseTabViewController,
                              public HttpServiceJsonDelegate,
                              public HttpServiceErrorDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewHeightForRow,
                              public platform::TableViewDidSelectRow,
                              public platform::ScrollViewDidScroll {
    QY_CLASS(BusTypeViewController, BaseTabViewController)
public:
    BusTypeViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    const platform::Value& cxRecords() const { return m_cxRecords; }
    void setCxRecords(const platform::Value& records);
    void onSelectCx(const std::shared_ptr<platform::View>& sender);
    const platform::Value& selectedCx() const { return m_selectedCx; }
    void setSelectedCx(const platform::Value& type);
    const platform::Value& cxLists() const { return m_cxLists; }
    void setCxLists(const platform::Value& vehicles);
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    // The vehicles of a type; dropped unless that type is still the one chosen.
    void vehiclesArrived(const platform::Value& classid, const platform::Value& json);
    void vehiclesFailed(const platform::Value& classid, const ServiceError& error);

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override { return 73.0; }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;
    // The type strip moved: its buttons follow what is in view.
    void scrollViewDidScroll(const std::shared_ptr<platform::ScrollView>& sv) override;

private:
    // Only the types in view of the strip (and one either side) have buttons: a list of any
    // length costs what a screenful does.
    void showTypesInView();

    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RentWebServiceAsk> m_cxSortAsk;
    std::shared_ptr<RentWebServiceAsk> m_cxListAsk;
    platform::Value m_cxRecords;
    platform::Value m_cxLists;
    platform::Value m_selectedCx;
};

}  // namespace qy
