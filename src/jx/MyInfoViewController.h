#pragma once
// The tab "我的信息": the student's record from the school login (read afresh at each
// appearance), the nearest upcoming lesson booking with its cancel button, a button to the
// bookings tab, and a greeting page the first time the tab shows on the student's birthday.

#include <memory>
#include <string>

#include "jx/PreconstractListCell.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class JxWebServiceAsk;

class MyInfoTableCell : public platform::TableViewCell, public platform::InterfaceOwner {
    QY_CLASS(MyInfoTableCell, platform::InterfaceOwner)
public:
    static std::shared_ptr<MyInfoTableCell> load();
    const std::shared_ptr<platform::Label>& firstLabel() const { return m_firstLabel; }
    const std::shared_ptr<platform::Label>& secondLabel() const { return m_secondLabel; }

private:
    std::shared_ptr<platform::Label> m_firstLabel;
    std::shared_ptr<platform::Label> m_secondLabel;
};

class MyInfoViewController : public BaseTabViewController,
                             public PreconstractListCellDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewHeightForRow,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate {
    QY_CLASS(MyInfoViewController, BaseTabViewController)
public:
    static constexpr int kInfoRows = 10;

    MyInfoViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    // Shows the bookings tab, as a tap on its tab would.
    void seeAllPreList(const std::shared_ptr<platform::View>& sender);
    // The earliest booking whose day starts at or after now (none when there is none).
    void findNear();

    // Label and value of an information row.
    static std::string rowLabel(int row);
    static std::string rowValue(int row);

    const platform::Value& preYyList() const { return m_preYyList; }
    const platform::Value& nearPreInfo() const { return m_nearPreInfo; }
    bool isshow() const { return m_isshow; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::TableView>& tableView1() const { return m_tableView1; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::Label>& nearLabel() const { return m_nearLabel; }
    const std::shared_ptr<platform::ImageView>& flipView() const { return m_flipView; }

    void precontractCellClicked(PreconstractListCell& cell, int index) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    std::shared_ptr<JxWebServiceAsk> m_ask;
    platform::Value m_preYyList;
    platform::Value m_nearPreInfo;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::TableView> m_tableView1;
    std::shared_ptr<platform::Label> m_nearLabel;
    std::shared_ptr<platform::ImageView> m_flipView;
    std::shared_ptr<platform::Button> m_seeAll;
    bool m_isshow = false;
};

}  // namespace qy
