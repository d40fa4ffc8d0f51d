/*
 * Declares a page that is its own table data source and its own receiver of replies and errors, so
 * the whole path from request to rows stays within one object. The bookings reply fills the list,
 * and the table methods read from it.
 */
#pragma once
// An older stand-alone page of the student's lesson bookings in plain rows, without a cancel
// action (the bookings tab is JxYyQueryViewController).

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

// The header holds only a shared_ptr to this type, so a declaration is enough; the source file
// includes the full one.
class JxWebServiceAsk;

class PreListViewController : public BaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewHeightForRow,
                              public HttpServiceJsonDelegate,
                              public HttpServiceErrorDelegate {
    QY_CLASS(PreListViewController, BaseViewController)
public:

    void viewDidLoad() override;
    // Returns a reference into the page, valid only while the page lives; its content changes with
    // the next list reply.
    const platform::Value& preYyList() const { return m_preYyList; }

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    // Created in viewDidLoad and null before that.
    std::shared_ptr<JxWebServiceAsk> m_ask;
    // Replaced as a whole by each readable list reply; a failed request leaves it alone.
    platform::Value m_preYyList;
    std::shared_ptr<platform::TableView> m_tableView;
};

}  // namespace qy
