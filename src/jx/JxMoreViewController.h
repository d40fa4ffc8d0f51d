#pragma once
// The more tab of the driving-school section: coach evaluation (only in the stages that
// evaluate), team choice, exams, fees, shuttle-bus records and the about page, and below the
// list the exit from the section, which also turns automatic login off.

#include <memory>
#include <string>

#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/TableView.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class JxMoreViewController : public BaseTabViewController,
                             public HttpServiceJsonDelegate,
                             public HttpServiceErrorDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewDidSelectRow {
    QY_CLASS(JxMoreViewController, BaseTabViewController)
public:
    static constexpr double kRowHeight = 44;
    static constexpr const char* kReuseIdentifier = "More_UITableViewCell";
    static constexpr int kImageTag = 1000;
    static constexpr int kTextTag = 1010;

    JxMoreViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    // Leaves the section: the school login is dropped and automatic login turned off.
    void exit(const std::shared_ptr<platform::View>& sender);
    void pushAboutUs(const std::shared_ptr<platform::View>& sender);

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::Button>& exitButton() const { return m_exitButton; }
    const platform::Value& userInfo() const { return m_userInfo; }
    int nums() const { return m_nums; }
    const std::string& chooseTeam() const { return m_chooseTeam; }
    const std::shared_ptr<JxWebServiceAsk>& checkCanUpdate() const { return m_checkCanUpdate; }
    // Text and picture of a row as the list shows it ("" past the end).
    std::string rowText(int row) const;
    std::string rowImage(int row) const;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

private:
    // The six-row list starts with the evaluation row; the five-row list leaves it out.
    int entryOf(int row) const { return m_nums == 6 ? row : row + 1; }
    void placeExitButton();

    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::Button> m_exitButton;
    platform::Value m_userInfo;
    int m_nums = 5;
    std::shared_ptr<JxWebServiceAsk> m_checkCanUpdate;
    std::string m_chooseTeam = "团队选择";
    // Where the interface file put the exit button (the place for five rows).
    double m_exitBaseY = 0;
};

}  // namespace qy
