/*
 * Fetches the departures that still have seats and leads from a chosen row to its booking form.
 * Loading the view fills the destination and date labels and sends one request; the answer arrives
 * in requestJsonFinished or requestError, and both end the waiting state. A usable reply replaces
 * m_ticketArrays, the list that the row count, the cells and the row selection all read by row
 * index.
 */
#include "tickets/DestQueryViewController.h"

#include "net/LeftTicAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/Log.h"
#include "platform/core/ValueText.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "shell/Lang.h"
#include "tickets/ComTicktViewController.h"
#include "tickets/DestTicketCell.h"
#include "tickets/TicketText.h"
#include "ui/BackViewHelper.h"
#include "ui/QyLang.h"
#include "ui/SimpleDateFormat.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;
using platform::textOf;

namespace {
constexpr const char* kCellId = "DestTicketCell";
}

// Without a date from the constructor the current time stands in, so the page then shows and asks
// for today.
double DestQueryViewController::travelDate() const { return m_destDate.value_or(CalendarClock::shared().now()); }

void DestQueryViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The button's callback holds the page weakly: a strong pointer would let the page, its
    // navigation item and the callback keep each other alive.
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<DestQueryViewController>(weak.lock())) self->back(nullptr);
    }));
    setTitle("余票");
    if (m_containerView) {
        const Rect f = m_containerView->frame();
        // Only the top edge moves, to 0; the left edge and the size stay as laid out.
        m_containerView->setFrame(Rect(f.x(), 0, f.width(), f.height()));
    }
    if (m_tableView) {
        auto self = std::dynamic_pointer_cast<DestQueryViewController>(shared_from_this());
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    if (m_destLabel) m_destLabel->setText(textOf(m_destInfo["destName"]));
    if (m_dateLabel) m_dateLabel->setText(Lang::format(travelDate(), "yyyy-MM-dd"));
    askFor();
}

void DestQueryViewController::back(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void DestQueryViewController::askFor() {
    auto ask = std::make_shared<LeftTicAsk>();
    auto form = Value::dictionary();
    form.set("dstName", textOf(m_destInfo["destName"]));
    // Same day as the date label but without dashes: a label of "2024-03-05" goes out as
    // "20240305".
    form.set("driveDate", Lang::format(travelDate(), "yyyyMMdd"));
    // The waiting state is set before the request leaves, so the endRefresh of its answer cannot
    // come first.
    proparedRefres();
    // The page's own spinner shows the wait, not the busy indicator.
    requests().send(ask, form, {.busy = false});
}

// The waiting label and the count label take turns: this shows the first and hides the second, and
// endRefresh swaps them back.
void DestQueryViewController::proparedRefres() {
    if (m_acitivityView) {
        m_acitivityView->setHidden(false);
        if (!m_acitivityView->isAnimating()) m_acitivityView->startAnimating();
    }
    if (m_ntLabel) m_ntLabel->setHidden(false);
    if (m_destNumLabel) m_destNumLabel->setHidden(true);
}

void DestQueryViewController::endRefresh() {
    if (m_acitivityView) {
        m_acitivityView->setHidden(true);
        if (m_acitivityView->isAnimating()) m_acitivityView->stopAnimating();
    }
    if (m_ntLabel) m_ntLabel->setHidden(true);
    if (m_destNumLabel) m_destNumLabel->setHidden(false);
}

void DestQueryViewController::setTicketArrays(Value list) {
    // A list that is not a list holds no departures.
    m_ticketArrays = list.isArray() ? std::move(list) : Value::array();
    // The table reads its rows from m_ticketArrays, so the new list must be in place before the
    // reload.
    if (m_tableView) m_tableView->reloadData();
    if (m_destNumLabel)
        m_destNumLabel->setText("当前有" + std::to_string(m_ticketArrays.count()) + "个车次有余票");
}

void DestQueryViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Runs before the address and content checks, so a reply that is dropped below still stops the
    // spinner.
    endRefresh();
    if (!isReplyTo(address, "wszf", "leftTic")) return;
    auto response = ServiceResponse::initWithJson(json);
    if (!response) {
        // An unusable reply leaves the earlier list and its count as they were.
        ToastView::me()->show("查询余票失败", 3.0);
        return;
    }
    setTicketArrays(response->result()["array"]);
}

void DestQueryViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("tickets", "remaining tickets failed: " + error.description());
    endRefresh();
    ToastView::me()->show("查询余票失败", 3.0);
}

int DestQueryViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    // Until the first usable reply the member is not yet an array, which counts as no rows.
    return int(m_ticketArrays.isArray() ? m_ticketArrays.count() : 0);
}

std::shared_ptr<TableViewCell> DestQueryViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                            const IndexPath& indexPath) {
    auto cell = tickets::reusableCell<DestTicketCell>(table, kCellId);
    if (!cell) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellId);
    cell->setTicketInfo(m_ticketArrays[indexPath.row]);
    return cell;
}

std::optional<double> DestQueryViewController::departureTime(const Value& record) {
    // "20240305" and "0830" are joined to "20240305 0830" before parsing.
    return SimpleDateFormat::formatDate(textOf(record["DRIVE_DATE"]) + " " + textOf(record["FIELDS2"]), "yyyyMMdd HHmm");
}

void DestQueryViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    const Value record = m_ticketArrays[indexPath.row];
    const auto leaves = departureTime(record);
    // An unreadable time is refused like one too near, and testing it first keeps the dereference
    // valid. At 08:00 a departure at 08:59 is 3540 seconds away and refused, while one at 09:00 is
    // exactly 3600 and opens the form. One already gone gives a negative difference and is refused
    // too.
    if (!leaves || *leaves - CalendarClock::shared().now() < kBookableAheadSeconds) {
        ToastView::me()->show("距离发车时间太短，不能预订", 3.0);
        return;
    }
    auto form = std::make_shared<ComTicktViewController>(record);
    if (auto nav = navigationController()) nav->pushViewController(form, true);
}

// A member left unconnected stays null, which is why the methods above test these pointers before
// use.
QY_BINDINGS(DestQueryViewController) {
    return Table()
        .outlet("destLabel", &Self::m_destLabel)
        .outlet("dateLabel", &Self::m_dateLabel)
        .outlet("destNumLabel", &Self::m_destNumLabel)
        .outlet("ntLabel", &Self::m_ntLabel)
        .outlet("acitivityView", &Self::m_acitivityView)
        .outlet("tableView", &Self::m_tableView)
        .outlet("containerView", &Self::m_containerView)
        .action("back:", static_cast<void (Self::*)(const std::shared_ptr<View>&)>(&Self::back));
}

QY_REGISTER_VIEW_CONTROLLER(DestQueryViewController)

}  // namespace qy
