#pragma once
// The student's record lists (exams, fees, shuttle rides): one request when the page loads,
// whose result "array" fills a table of cells made from their own interface files, each
// record key shown by one label of the cell.

#include <memory>
#include <string>
#include <vector>

#include "jx/JxPageSupport.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/Value.h"
#include "platform/view/Bindings.h"
#include "platform/view/InterfaceOwner.h"
#include "platform/view/Label.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "ui/BaseViewController.h"

namespace qy {

// A row of a record list: labels bound by outlet, filled from a record in key order.
class JxRecordCell : public platform::TableViewCell, public platform::InterfaceOwner {
public:
    explicit JxRecordCell(std::string reuseIdentifier)
        : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    // Each key's value (text or number) as the text of its label; others show nothing.
    void showRecord(const platform::Value& record, const std::vector<const char*>& keys);
    const std::vector<std::shared_ptr<platform::Label>>& labels() const { return m_labels; }
    // Binding: the label shown at `index` of the keys.
    void bindLabel(size_t index, std::shared_ptr<platform::Label> label);

    // Outlets "label" (for 0) or "labelN", from first to last: the labels in key order.
    template <class Cell>
    static platform::BindingTable<Cell> labelOutlets(platform::BindingTable<Cell> table, int first, int last) {
        return jx::withLabelOutlets(table, first, last, [](Cell& cell, size_t index, std::shared_ptr<platform::Label> label) {
            cell.bindLabel(index, std::move(label));
        });
    }

private:
    std::vector<std::shared_ptr<platform::Label>> m_labels;
};

class JxRecordListController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewHeightForRow,
                               public HttpServiceJsonDelegate,
                               public HttpServiceErrorDelegate {
public:
    using BaseViewController::BaseViewController;

    void viewDidLoad() override;
    // The busy indicator shown in viewDidLoad goes when the page below disappears; it comes
    // back while the request is still out.

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    // The records shown: the reply's result "array", none before it.
    const platform::Value& records() const { return m_records; }

    int tableViewNumberOfRowsInSection(const std::shared_ptr<platform::TableView>& table, int section) override;
    std::shared_ptr<platform::TableViewCell> tableViewCellForRow(const std::shared_ptr<platform::TableView>& table,
                                                                 const platform::IndexPath& indexPath) override;
    double tableViewHeightForRow(const std::shared_ptr<platform::TableView>& table, const platform::IndexPath& indexPath) override;

    void requestJsonFinished(const platform::Value& json, const std::string& address) override;
    void requestError(const ServiceError& error, const std::string& address) override;

protected:
    // The page's one request, sent once when it loads.
    virtual void sendAsk() = 0;
    virtual std::string cellName() const = 0;
    virtual double rowHeight() const = 0;
    virtual void fillCell(JxRecordCell& cell, const platform::Value& record) = 0;
    // The table is hidden while there is nothing to show.
    virtual bool hidesEmptyTable() const { return true; }
    // Shown for an empty list / a failed request; none when empty.
    virtual std::string emptyText() const { return {}; }
    virtual std::string failureText() const { return {}; }
    // The whole result, after the table has reloaded.
    virtual void didShowResult(const platform::Value& /*result*/) {}
    // The form of a request about the signed-in student: its id as "strStuId".
    static platform::Value studentForm();

    std::shared_ptr<platform::TableView> m_tableView;

private:
    platform::Value m_records;
};

}  // namespace qy
