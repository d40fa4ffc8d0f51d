/*
 * Passes the tab bar's appearing and disappearing on to its requests, after the platform's own
 * handling, and supplies plain default cells.
 */
#include "ui/BaseTableViewController.h"

#include "platform/view/TableViewCell.h"

namespace qy {

QY_BINDINGS(BaseTableViewController) { return Table(); }

void BaseTableViewController::viewWillAppear(bool animated) {
    TabBarController::viewWillAppear(animated);
    m_requests.pageAppears();
}

void BaseTableViewController::viewWillDisappear(bool animated) {
    TabBarController::viewWillDisappear(animated);
    m_requests.pageDisappears();
}

std::shared_ptr<platform::TableViewCell> BaseTableViewController::tableViewCellForRow(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath&) {
    // The identifier must match the one given to new cells below, or no cell would ever be found
    // for reuse.
    if (auto cell = table->dequeueReusableCell("Cell")) return cell;
    return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
}

}  // namespace qy
