/*
 * Declares a tab page that acts as data source and selection handler for its own table. Two cells
 * are kept as members beside that table, so they can outlive any one pass of the table asking for
 * its rows.
 */
#pragma once
// The bus section's more tab: two rows that open the operator's riding rules and bus
// evaluation pages.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TableView.h"
#include "shell/MoreClearCacheCell.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class MoreViewController : public BaseTabViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDidSelectRow {
    QY_CLASS(MoreViewController, BaseTabViewController)
public:
    MoreViewController();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRow(const std::shared_ptr<platform::TableView>& table,
                               const platform::IndexPath& indexPath) override;

    // The const reference keeps callers from replacing the page's table, though they can still
    // change the table it points to. It holds null until the table is set.
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

private:
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<MoreClearCacheCell> m_busRule;
    std::shared_ptr<MoreClearCacheCell> m_busPj;
};

}  // namespace qy
