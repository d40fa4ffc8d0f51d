/*
 * Runs a record page from load to filled table. viewDidLoad wires the table and then calls the
 * page's sendAsk; the reply replaces m_records and reloads the table, which asks back here for its
 * row count and cells, and the page's fillCell writes a record into its cell. didShowResult comes
 * last, with the whole result. An error leaves the records as they were.
 */
#include "jx/JxRecordListController.h"

#include "account/LoginState.h"
#include "jx/JxPageSupport.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/InterfaceFile.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

void JxRecordCell::showRecord(const Value& record, const std::vector<const char*>& keys) {
    // Stops at the shorter of keys and labels, and skips a label slot that no outlet has filled.
    for (size_t i = 0; i < keys.size() && i < m_labels.size(); ++i)
        if (m_labels[i]) m_labels[i]->setText(platform::textOf(record[keys[i]]));
}

void JxRecordCell::bindLabel(size_t index, std::shared_ptr<Label> label) {
    // Outlets may bind in any order: index 5 arriving first grows the list to six, with null slots
    // before it.
    if (m_labels.size() <= index) m_labels.resize(index + 1);
    m_labels[index] = std::move(label);
}

void JxRecordListController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (m_tableView) {
        auto self = shared_from_this();
        m_tableView->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
        m_tableView->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    }
    sendAsk();
}

int JxRecordListController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    const int rows = m_records.isArray() ? int(m_records.count()) : 0;
    // Set on every count, in both directions, so a reload that brings records shows a hidden table
    // again.
    if (hidesEmptyTable() && table) table->setHidden(rows == 0);
    return rows;
}

std::shared_ptr<TableViewCell> JxRecordListController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                          const IndexPath& indexPath) {
    const std::string name = cellName();
    auto cell = std::dynamic_pointer_cast<JxRecordCell>(table->dequeueReusableCell(name));
    if (!cell) cell = std::dynamic_pointer_cast<JxRecordCell>(InterfaceFile::firstTopLevelObject(name).view);
    // Without a usable interface file the table still gets a cell, a blank one, and fillCell is
    // skipped.
    if (!cell) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, name);
    fillCell(*cell, m_records[indexPath.row]);
    return cell;
}

double JxRecordListController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath&) { return rowHeight(); }

void JxRecordListController::requestJsonFinished(const Value& json, const std::string&) {
    auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    const Value list = response->result()["array"];
    // A result without an array is treated as an empty list, which clears rows from an earlier
    // reply.
    m_records = list.isArray() ? list : Value();
    if (m_records.count() == 0 && !emptyText().empty()) ToastView::me()->show(emptyText(), 3.0);
    if (m_tableView) m_tableView->reloadData();
    didShowResult(response->result());
}

void JxRecordListController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("jx", address + ": " + error.description());
    if (!failureText().empty()) ToastView::me()->show(failureText(), 3.0);
}

Value JxRecordListController::studentForm() {
    auto form = Value::dictionary();
    form.set("strStuId", jxStudentId());
    return form;
}

}  // namespace qy
