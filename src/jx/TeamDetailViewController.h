#pragma once
// "团队详情": one team's pass rates, satisfaction and booking rate, coloured by fixed
// thresholds, and its coaches. For another team the button joins it (a student without a
// team) or asks the server whether a switch is still allowed and then opens the switch form.
// Pushed first, then given its team with loadWithName.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class TeamDetailViewController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewNumberOfSections,
                                 public platform::TableViewTitleForHeader,
                                 public platform::TableViewHeightForHeader,
                                 public platform::TableViewDidSelectRow,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate {
    QY_CLASS(TeamDetailViewController, BaseViewController)
public:
    TeamDetailViewController();

    void viewDidLoad() override;

    // The team to show; isMy: the student's own team (no button, the table moved up).
    void loadWithName(const platform::Value& name, bool isMy);
    void setIsMy(bool isMy);
    // Joins the shown team, or asks whether a switch to it is allowed. A tap while that
    // request is out does nothing.
    void choose(const std::shared_ptr<platform::View>& sender);

    const platform::Value& teamName() const { return m_teamName; }
    bool isMy() const { return m_isMy; }
    const platform::Value& myTeam() const { return m_myTeam; }
    const platform::Value& teamDetailInfo() const { return m_teamDetailInfo; }
    const platform::Value& teachers() const { return m_teachers; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    int numberOfSectionsInTableView(const std::shared_ptr<platform::TableView>& table) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    std::string tableViewTitleForHeaderInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    double tableViewHeightForHeaderInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    std::string teamText() const;
    bool hasMembers() const { return m_teachers.count() > 0; }
    void memberReply(const platform::Value& json);
    void infoReply(const platform::Value& json);
    void insertReply(const platform::Value& json);
    void checkUpdateReply(const platform::Value& json);
    // The join reply says the student is in the team.
    static bool joinedTeam(const platform::Value& json);

    platform::Value m_teamName;
    bool m_isMy = false;
    platform::Value m_myTeam;
    platform::Value m_teamDetailInfo;
    platform::Value m_teachers;
    std::shared_ptr<JxWebServiceAsk> m_getTeamInfoAsk, m_getAsk, m_insertTeamAsk, m_checkUpdateAsk;
    std::shared_ptr<platform::Button> m_button;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::TableView> m_tableView1;
    // The value colour of a fresh rate row, which a row whose rate has no colour goes back to.
    platform::Color m_valueColor = platform::Color::black();
    // A join or switch check is out.
};

}  // namespace qy
