#pragma once
// The bookings tab "预约查询": the student's lesson bookings, fetched anew whenever the tab
// comes into view, one open booking cell each (made for the rows in view only, and reused as
// the list scrolls); a booking that may still be cancelled opens
// the cancel page from its button. A failed fetch is retried quietly, four times in the
// tab's life.

#include <memory>
#include <optional>
#include <string>

#include "jx/PreconstractListCell.h"
#include "platform/core/Value.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class JxWebServiceAsk;

class JxYyQueryViewController : public BaseTabViewController,
                                public PreconstractListCellDelegate,
                                public platform::TableViewDataSource,
                                public platform::TableViewHeightForRow,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate {
    QY_CLASS(JxYyQueryViewController, BaseTabViewController)
public:
    JxYyQueryViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
    using BaseTabViewController::back;
    // Leaves the module section: one level down the navigation stack.
    void back(const std::shared_ptr<platform::View>& sender) override;

    void refreshPrecontract(const std::shared_ptr<platform::View>& sender);
    void setPreYyList(const platform::Value& list);

    const platform::Value& preYyList() const { return m_preYyList; }
    // The cell that shows booking `index` while its row is in view, else none.
    std::shared_ptr<PreconstractListCell> cellForBooking(size_t index) const;
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    int errorCount() const { return m_errorCount; }
    // The booking list of a "getPrecontractList" reply (none when the result holds no array);
    // nothing, with the failure shown as a toast, when the reply has no envelope.
    static std::optional<platform::Value> bookingsOf(const platform::Value& json);

    void precontractCellForIndexForExpand(PreconstractListCell& cell, int index, bool expand) override;
    void precontractCellClicked(PreconstractListCell& cell, int index) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    std::shared_ptr<JxWebServiceAsk> m_ask;
    // Fills a cell, new or reused, with booking `index`.
    void showBooking(PreconstractListCell& cell, size_t index);

    platform::Value m_preYyList;
    // Set once a fold was reported: the last booking's title strip says so.
    bool m_lastTitleTold = false;
    std::shared_ptr<platform::TableView> m_tableView;
    int m_errorCount = 0;
};

// The form of "getPrecontractList": the logged-in student, or an empty form without one.
platform::Value precontractListForm();

}  // namespace qy
