/*
 * Declares a page that serves its own table and receives the replies to its own requests. Two
 * values hold what the rows show, m_myTeam for the student's team and m_teamList for the others,
 * and m_total says how the table is divided. The table methods and the reply methods meet only in
 * these members, so the three have to change together before the table is asked to draw again.
 */
#pragma once
// The school's teams ("团队"): the student's own team in a section of its own, then every
// other team; a team opens its detail page, where a student joins it or asks to switch to it.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/JxWebServiceAsk.h"
#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "ui/BaseViewController.h"

namespace qy {

class ChooseTeamViewController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewNumberOfSections,
                                 public platform::TableViewTitleForHeader,
                                 public platform::TableViewViewForHeader,
                                 public platform::TableViewHeightForHeader,
                                 public platform::TableViewDidSelectRow,
                                 public HttpServiceJsonDelegate,
                                 public HttpServiceErrorDelegate {
    QY_CLASS(ChooseTeamViewController, BaseViewController)
public:
    // Tells the student to compare teams by figures such as booking and pass rates, and that one
    // further change is possible after a choice.
    static constexpr const char* kHint =
        "您可给据各团队及教练员的预约率、合格率等数据选择适合自己的团队，选择成功后，您还有一次更改的机会。";

    ChooseTeamViewController();

    void viewDidLoad() override;
    // The own team is read again and the list asked (through the reply cache) every time.
    void viewDidAppear(bool animated) override;

    // These accessors return references to the members, so what a caller sees through them changes
    // with the next update; a caller needing a stable value takes a copy.
    const platform::Value& myTeam() const { return m_myTeam; }
    const platform::Value& teamList() const { return m_teamList; }
    int total() const { return m_total; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    // The section count and the row counts must describe the same state, since the index paths
    // given to the cell and selection methods are built from them.
    int numberOfSectionsInTableView(const std::shared_ptr<platform::TableView>& table) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    std::string tableViewTitleForHeaderInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::View> tableViewViewForHeaderInSection(const std::shared_ptr<platform::TableView>& table,
                                                                    int section) override;
    double tableViewHeightForHeaderInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    // Success and failure both bring the address that was asked, which lets one receiver tell its
    // replies apart.
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

private:
    // The layout follows from the count alone: 2 means the own team has its section, while the
    // initial 1 means there is just one section, so a section index can be read only together with
    // this test.
    bool hasOwnSection() const { return m_total == 2; }
    // Whether the team is the student's own is passed along, as the name by itself does not say
    // it.
    void openTeam(const platform::Value& name, bool isMy);

    std::shared_ptr<JxWebServiceAsk> m_ask;
    platform::Value m_myTeam;
    platform::Value m_teamList;
    // Starts at 1, so hasOwnSection() is false until something sets it to 2.
    int m_total = 1;
    std::shared_ptr<platform::TableView> m_tableView;
};

}  // namespace qy
