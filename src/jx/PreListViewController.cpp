/*
 * Loads the student's bookings once, when the view loads, and shows one row for each. The reply is
 * checked by its address, stored in m_preYyList and followed by a table reload; row count and
 * cells both read that stored list. The button in a row shows the booking's state by its colour
 * and by being enabled or not.
 */
#include "jx/PreListViewController.h"

#include "jx/JxText.h"
#include "jx/JxYyQueryViewController.h"
#include "jx/PreconstractListCell.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

constexpr double kRowHeight = 110;

}  // namespace

void PreListViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The page owns its navigation item and through it this closure, so a strong pointer here
    // would keep the page alive for good.
    std::weak_ptr<PreListViewController> weak = std::dynamic_pointer_cast<PreListViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto nav = self->navigationController()) nav->popViewController(true);
    }));
    auto self = weak.lock();
    m_ask = std::make_shared<JxWebServiceAsk>();
    m_ask->setAction("getPrecontractList");
    if (m_tableView) {
        m_tableView->setBackgroundColor(Color::clear());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    // Sent last, when the table already has its data source and can show the reply.
    requests().send(m_ask, precontractListForm());
}

void PreListViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "getPrecontractList")) return;
    const auto list = JxYyQueryViewController::bookingsOf(json);
    // Without a readable list the rows already shown stay as they are.
    if (!list) return;
    m_preYyList = *list;
    if (m_tableView) m_tableView->reloadData();
}

void PreListViewController::requestError(const ServiceError&, const std::string&) {
    ToastView::me()->show(jx::kBookingsFailed, 3.0);
}

// Follows m_preYyList directly, so a new list must be followed by reloadData, or the table would
// work with an outdated count.
int PreListViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_preYyList.count());
}

std::shared_ptr<TableViewCell> PreListViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                         const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PreconstractListCell>(table->dequeueReusableCell("PreconstractListCell"));
    if (!cell) cell = PreconstractListCell::load();
    const Value record = m_preYyList[indexPath.row];
    cell->showBooking(record);
    const std::string state = platform::textOf(record["preState"]);
    // Both states set the enabled flag, because a reused cell keeps that of its former row. The
    // gray image is registered for the disabled state only: when a "0" cell is reused for "1",
    // enabling it brings back the normal image, which is orange. No delegate is set on the cell,
    // so the page gets no call from the button.
    if (auto button = cell->jxPre()) {
        if (state == "0") {
            button->setEnabled(false);
            button->setBackgroundImage(Image::named("com_gray_btn.png"), StateDisabled);
        } else if (state == "1") {
            button->setEnabled(true);
            button->setBackgroundImage(Image::named("com_orange_btn.png"));
        }
    }
    cell->layer().cornerRadius = 8;
    // Without clipping, the content of the cell would cover the rounded corners.
    cell->layer().masksToBounds = true;
    return cell;
}

double PreListViewController::tableViewHeightForRow(const std::shared_ptr<TableView>&, const IndexPath&) {
    return kRowHeight;
}

QY_BINDINGS(PreListViewController) { return Table().outlet("tableView", &Self::m_tableView); }
QY_REGISTER_VIEW_CONTROLLER(PreListViewController)

}  // namespace qy
