#pragma once
// Transfer plans between two stations: direct lines and plans with one transfer, one row
// per plan under a header naming the stations and the number of plans.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "ui/BaseViewController.h"

namespace qy {

// One plan: where to start, which line for how many stations, where to change, the second
// line, where to end.
class WpfCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(WpfCell, platform::InterfaceOwner)
public:
    void setJson(const platform::Value& plan);
    const platform::Value& json() const { return m_json; }
    const std::shared_ptr<platform::Label>& xuhao() const { return m_xuhao; }
    const std::shared_ptr<platform::Label>& startstation() const { return m_startstation; }
    const std::shared_ptr<platform::Label>& linea() const { return m_linea; }
    const std::shared_ptr<platform::Label>& mstation() const { return m_mstation; }
    const std::shared_ptr<platform::Label>& lineb() const { return m_lineb; }
    const std::shared_ptr<platform::Label>& endstation() const { return m_endstation; }
    const std::shared_ptr<platform::Label>& fangan() const { return m_fangan; }
    // The row's height with the plan's texts shown whole.
    double fittedHeight() const { return m_fittedHeight; }

private:
    platform::Value m_json;
    void fitTexts();
    std::shared_ptr<platform::Label> m_xuhao, m_startstation, m_linea, m_mstation, m_lineb, m_endstation, m_fangan;
    std::vector<std::pair<std::shared_ptr<platform::View>, platform::Rect>> m_home;  // as the interface file places them
    double m_homeHeight = 0;
    double m_fittedHeight = 0;
};

class FanganViewController : public BaseViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewHeightForRow {
    QY_CLASS(FanganViewController, BaseViewController)
public:
    static constexpr double kRowHeight = 228;

    static std::shared_ptr<FanganViewController> initWithName(const std::string& nibName, const void* bundle,
                                                              const std::string& start, const std::string& end);

    void viewDidLoad() override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table,
                                 const platform::IndexPath& indexPath) override;

    // 从"A"到"B"共有N种换乘方案
    static std::string headerText(const std::string& start, const std::string& end, size_t count);

    const platform::Value& ssStations() const { return m_ssStations; }
    const std::shared_ptr<platform::TableView>& tableview() const { return m_tableview; }
    const std::shared_ptr<platform::Label>& label() const { return m_label; }

private:
    void fitHeader();
    std::string m_startname;
    std::string m_endname;
    platform::Value m_ssStations;
    // Left or covered by another page: its replies must not touch what that page shows.
    std::shared_ptr<platform::TableView> m_tableview;
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<WpfCell> m_sizingCell;  // measures each plan's row height
};

}  // namespace qy
