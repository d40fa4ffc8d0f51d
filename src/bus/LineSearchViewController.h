/*
 * Declares a page that serves one station for its whole life: the name is set by the factory and
 * never changed afterwards. The page is data source and delegate of its table and receives the
 * service replies itself, so the list passes from reply to rows through a single member.
 */
#pragma once
// The lines that pass a favourite station, each opening its real-time page.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

// Needs a shared_ptr owner, as viewDidLoad() calls shared_from_this(); the factory provides one.
class LineSearchViewController : public BaseViewController,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewHeightForRow,
                                 public platform::TableViewDidSelectRow {
    QY_CLASS(LineSearchViewController, BaseViewController)
public:
    // The way to create the page: one made without it has an empty station name in both heading
    // and request.
    static std::shared_ptr<LineSearchViewController> initWithNibName(const std::string& nibName, const void* bundle,
                                                                     const std::string& stationName);
    void viewDidLoad() override;
    // Called once by viewDidLoad(); a further call sends the ask again for the same station.
    void searchByStation();

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table,
                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    // Empty both before the reply and after a reply without lines.
    const platform::Value& byStationResult() const { return m_byStationResult; }

private:
    std::shared_ptr<platform::Label> m_info;
    std::shared_ptr<platform::TableView> m_tabelview;
    // Has to be set before the view loads.
    std::string m_stationname;
    // Kept an array at all times, from this initial value on, so count() and the row callbacks
    // need no test of its type.
    platform::Value m_byStationResult = platform::Value::array();
};

}  // namespace qy
