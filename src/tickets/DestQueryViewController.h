#pragma once
// Remaining tickets: the departures to one destination on one date that still have seats.
// A departure leaving within the hour cannot be booked; any other opens the booking form.
// Opened without a destination, it lists every destination's departures of the day.

#include <memory>
#include <optional>

#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Bindings.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class DestQueryViewController : public BaseTabViewController,
                                public HttpServiceJsonDelegate,
                                public HttpServiceErrorDelegate,
                                public platform::TableViewDataSource,
                                public platform::TableViewHeightForRow,
                                public platform::TableViewDidSelectRow {
    QY_CLASS(DestQueryViewController, BaseTabViewController)
public:
    static constexpr double kBookableAheadSeconds = 3600;

    DestQueryViewController() = default;
    // destInfo: a dictionary with "destName"; date: Unix seconds of the travel day.
    DestQueryViewController(platform::Value destInfo, double date) : DestQueryViewController() {
        m_destInfo = std::move(destInfo);
        m_destDate = date;
    }

    void viewDidLoad() override;
    // Pops this page.
    void back(const std::shared_ptr<platform::View>& sender) override;

    void askFor();
    void proparedRefres();
    void endRefresh();
    void setTicketArrays(platform::Value list);

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>&, const platform::IndexPath&) override {
        return 64.0;
    }
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    // When the departure leaves ("DRIVE_DATE" and "FIELDS2" read as "yyyyMMdd HHmm"), or none.
    static std::optional<double> departureTime(const platform::Value& record);

    const platform::Value& ticketArrays() const { return m_ticketArrays; }
    const std::shared_ptr<platform::Label>& destNumLabel() const { return m_destNumLabel; }

private:
    double travelDate() const;

    std::shared_ptr<platform::Label> m_destLabel, m_dateLabel, m_destNumLabel, m_ntLabel;
    platform::Value m_destInfo;
    std::optional<double> m_destDate;
    std::shared_ptr<platform::ActivityIndicatorView> m_acitivityView;
    platform::Value m_ticketArrays;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::View> m_containerView;
};

}  // namespace qy
