#include "ui/BaseTableViewController.h"

#include "platform/view/TableViewCell.h"

namespace qy {

QY_BINDINGS(BaseTableViewController) { return Table(); }

std::shared_ptr<platform::TableViewCell> BaseTableViewController::tableViewCellForRow(
    const std::shared_ptr<platform::TableView>& table, const platform::IndexPath&) {
    if (auto cell = table->dequeueReusableCell("Cell")) return cell;
    return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "Cell");
}

}  // namespace qy
