#pragma once
// The about page of the driving-school section: a contact row and a version row. The opener
// chooses a tall contact row with every detail (isAppend) or a short one.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "shell/RightCell.h"
#include "shell/VersionCell.h"
#include "ui/BaseViewController.h"

namespace qy {

class AboutViewController : public BaseViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewNumberOfSections,
                            public platform::TableViewHeightForRow {
    QY_CLASS(AboutViewController, BaseViewController)
public:
    static constexpr double kTallContactHeight = 200;
    static constexpr double kShortContactHeight = 57;
    static constexpr double kVersionHeight = 44;

    AboutViewController() { setTitle("关于我们"); }

    void viewDidLoad() override;
    // Pops the page.
    void back(const std::shared_ptr<platform::View>& sender);
    using BaseViewController::back;

    bool isAppend() const { return m_isAppend; }
    // Takes effect for the row heights the table asks next.
    void setIsAppend(bool on);

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<RightCell>& rightCell() const { return m_rightCell; }
    const std::shared_ptr<VersionCell>& versionCell() const { return m_versionCell; }
    const std::shared_ptr<platform::ImageView>& bgImage() const { return m_bgImage; }

    int numberOfSectionsInTableView(const std::shared_ptr<platform::TableView>& table) override;
    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RightCell> m_rightCell;
    std::shared_ptr<VersionCell> m_versionCell;
    std::shared_ptr<platform::ImageView> m_bgImage;
    bool m_isAppend = false;
};

}  // namespace qy
