/*
 * Fills a scrolling page with two tables: one row for the nearest coming booking and ten rows from
 * the stored login record. Loading the view sends one bookings request; its reply goes into
 * m_preYyList, findNear picks one entry of it into m_nearPreInfo, and the layout then keeps or
 * gives up the room for that booking. Both tables use this object as data source, so the row
 * methods tell them apart by comparing with m_tableView1. The record rows wait for no reply: they
 * read the login data whenever their cells are built.
 */
#include "jx/MyInfoViewController.h"

#include "account/LoginState.h"
#include "jx/HappyBirthdayController.h"
#include "jx/JxText.h"
#include "jx/JxYyComViewController.h"
#include "jx/JxYyQueryViewController.h"
#include "net/JxWebServiceAsk.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/ValueText.h"
#include "platform/draw/Image.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"
#include "ui/SimpleDateFormat.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

#include <optional>
#include <unordered_map>

namespace qy {

using namespace platform;

namespace {

constexpr double kContentHeight = 655;
constexpr double kInfoRowHeight = 44;
constexpr double kNearRowHeight = 104;
// Top of the record table while a booking is shown above it. Without a booking the table moves up
// by kNearAreaHeight, so from 162 it comes to 2.
constexpr double kInfoTableTop = 162;
constexpr double kNearAreaHeight = 160;

// One line of the record table. The record picks a part of the login data and the key a field
// inside that part, so rowValue needs no case for single rows.
struct InfoRow {
    const char* label;
    const char* record;  // "stuInfo" or "state"
    const char* key;
};

// The order here is the order on the page. The array is sized by kInfoRows, so an added row needs
// that constant raised too; raising it alone would leave null pointers, from which rowLabel cannot
// build a string.
const InfoRow kRows[MyInfoViewController::kInfoRows] = {
    {"姓       名:", "stuInfo", "stuName"}, {"车       型:", "stuInfo", "carType"},
    {"学习阶段:", "state", "state"},         {"团       队:", "stuInfo", "teamName"},
    {"总  学  时:", "stuInfo", "allTime"},   {"场内学时:", "stuInfo", "inTime"},
    {"场外学时:", "stuInfo", "outTime"},     {"交通法规:", "stuInfo", "roleTime"},
    {"开心学车:", "stuInfo", "hpTime"},      {"安全教育:", "stuInfo", "safeATime"},
};

}  // namespace

// Falls back to a bare cell when the interface file yields no object of this type. Such a cell has
// null labels, which is why the caller checks both before setting text. The reuse identifier has
// to equal the one tableViewCellForRow asks for, or no cell would be found for reuse.
std::shared_ptr<MyInfoTableCell> MyInfoTableCell::load() {
    auto cell = std::dynamic_pointer_cast<MyInfoTableCell>(InterfaceFile::firstTopLevelObject("MyInfoTableCell").view);
    if (!cell) cell = std::make_shared<MyInfoTableCell>();
    cell->setReuseIdentifier("MyInfoTableCell");
    return cell;
}

MyInfoViewController::MyInfoViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "我的信息", 0));
}

// Wires the tables before the request is sent, because the reply reloads and moves them. The
// outlets are checked for null, so a page without one of these views still loads.
void MyInfoViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("我的信息");
    // shared_from_this needs the page to be held by a shared_ptr already, so this cannot move into
    // the constructor.
    auto self = std::dynamic_pointer_cast<MyInfoViewController>(shared_from_this());
    for (const auto& table : {m_tableView, m_tableView1}) {
        if (!table) continue;
        table->setBackgroundColor(Color::clear());
        table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    if (m_scrollView) {
        m_scrollView->setBackgroundColor(Color::clear());
        m_scrollView->setContentSize(Size{m_scrollView->frame().width(), kContentHeight});
    }
    m_ask = std::make_shared<JxWebServiceAsk>();
    m_ask->setAction("getPrecontractList");
    requests().send(m_ask, precontractListForm(), {.busy = false});
    m_isshow = false;
}

// Runs at each appearance, also on the way back from the greeting page. The flag m_isshow limits
// the greeting to once per loaded view.
void MyInfoViewController::viewDidAppear(bool animated) {
    BaseTabViewController::viewDidAppear(animated);
    if (!m_isshow && platform::textOf(jx::studentInfo("ifBirthday")) == "Y") {
        // Set before the push, so that the appearance after the greeting is closed does not open
        // it again.
        m_isshow = true;
        auto tabBar = tabBarController();
        // Inside a tab bar the greeting is pushed on the navigation controller around the bar and
        // so covers the tabs as well; without a tab bar the page's own one is used.
        auto nav = tabBar ? tabBar->navigationController() : navigationController();
        if (nav) nav->pushViewController(std::make_shared<HappyBirthdayController>(), true);
    }
    // Rebuilds the record rows, which take up login data changed since the last appearance.
    if (m_tableView) m_tableView->reloadData();
}

void MyInfoViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    // The bar item keeps the closure, and the tab bar in turn holds its pages. A weak pointer
    // avoids a cycle of owners, and a tap after the page is gone does nothing.
    std::weak_ptr<MyInfoViewController> weak = std::dynamic_pointer_cast<MyInfoViewController>(shared_from_this());
    tabBar->navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = weak.lock()) self->back(nullptr);
    }));
}

void MyInfoViewController::seeAllPreList(const std::shared_ptr<View>&) {
    auto tabBar = tabBarController();
    if (!tabBar) return;
    // Through the tab bar's own handling, so the bookings tab learns its tab bar and takes
    // over the title as when its tab is tapped.
    tabBar->userSelectTab(tabBar->viewControllers().size() == 3 ? 1 : 2);
}

// A single pass keeps the smallest day that is not before now; a null nearest means that none is
// found yet. With now at 100 and days 90, 130, 120 and 120, it skips 90, takes 130, replaces it by
// the first 120 and keeps that one, since an equal day does not replace it.
void MyInfoViewController::findNear() {
    Value nearest;
    double nearestDay = 0;
    // many bookings share a day: each date text is read once
    std::unordered_map<std::string, std::optional<double>> days;
    const double now = CalendarClock::shared().now();
    for (const auto& booking : m_preYyList.items()) {
        // A booking without a readable date takes no part.
        std::string text = platform::textOf(booking["preDate"]);
        auto known = days.find(text);
        if (known == days.end()) {
            auto parsed = SimpleDateFormat::defaultFormatDate(text);
            // A failed parse is stored as an empty optional, so an unreadable text is not parsed
            // again either. The text is moved only here, after the lookup and the parse have used
            // it.
            known = days.emplace(std::move(text), parsed).first;
        }
        const auto& day = known->second;
        if (!day || *day < now) continue;
        if (nearest.isNull() || nearestDay > *day) {
            nearest = booking;
            nearestDay = *day;
        }
    }
    m_nearPreInfo = nearest;
}

// Takes only the bookings reply. A reply that gives no response shows the message and returns
// early, leaving list and layout as they were. A result that is no array is stored as null and
// leads to the layout without a booking.
void MyInfoViewController::requestJsonFinished(const Value& json, const std::string& address) {
    if (!isReplyTo(address, "jx", "getPrecontractList")) return;
    auto response = ServiceResponse::initWithJson(json);
    if (!response) {
        ToastView::me()->show(jx::kBookingsFailed, 3.0);
        return;
    }
    const Value list = response->result()["array"];
    m_preYyList = list.isArray() ? list : Value();
    // Cleared and chosen anew before anything is shown, since visibility, layout and the booking
    // cell below all depend on it.
    m_nearPreInfo = Value();
    findNear();
    const bool hasNear = !m_nearPreInfo.isNull();
    // The see-all button sits in the heading of the nearest booking and goes with it.
    for (const auto& v : {std::static_pointer_cast<View>(m_tableView1), std::static_pointer_cast<View>(m_nearLabel),
                          std::static_pointer_cast<View>(m_flipView), std::static_pointer_cast<View>(m_seeAll)})
        if (v) v->setHidden(!hasNear);
    const double width = m_scrollView ? m_scrollView->frame().width() : 320;
    if (hasNear) {
        if (m_tableView) {
            const Rect f = m_tableView->frame();
            // Sets a fixed top, not an offset, so the table lands at 162 wherever it was before.
            m_tableView->setFrame(Rect(f.x(), kInfoTableTop, f.width(), f.height()));
        }
        if (m_scrollView) m_scrollView->setContentSize(Size{width, kContentHeight});
        if (m_tableView1) m_tableView1->reloadData();
    } else {
        if (m_tableView) {
            const Rect f = m_tableView->frame();
            // Here the move is relative to the present top, by the height of the booking area that
            // was just hidden.
            m_tableView->setFrame(Rect(f.x(), f.y() - kNearAreaHeight, f.width(), f.height()));
        }
        // The scrolling height follows the table's own frame plus 20 of margin: a table 440 high
        // gives 460.
        if (m_scrollView) m_scrollView->setContentSize(Size{width, (m_tableView ? m_tableView->frame().height() : 0) + 20});
    }
}

void MyInfoViewController::requestError(const ServiceError&, const std::string& address) {
    // A dead service or a time-out is told as a reply that is no list.
    if (isReplyTo(address, "jx", "getPrecontractList")) ToastView::me()->show(jx::kBookingsFailed, 3.0);
}

// Cell and index are not needed, since the booking table has a single row and that row shows
// m_nearPreInfo. The cancel page is built from the same value.
void MyInfoViewController::precontractCellClicked(PreconstractListCell&, int) {
    if (m_nearPreInfo.isNull()) return;
    pushViewController(JxYyComViewController::cancelPageFor(m_nearPreInfo));
}

std::string MyInfoViewController::rowLabel(int row) { return row >= 0 && row < kInfoRows ? kRows[row].label : ""; }

// Looks up the record part first and the field second: row 2 reads "state" inside "state", row 0
// reads "stuName" inside "stuInfo". A row outside 0 to 9 gives an empty text.
std::string MyInfoViewController::rowValue(int row) {
    if (row < 0 || row >= kInfoRows) return {};
    return platform::textOf(jxLoginInfo()[kRows[row].record][kRows[row].key]);
}

// The booking table reports one row even while no booking is known, so its cell can be built with
// a null booking; tableViewCellForRow allows for that.
int MyInfoViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    return table == m_tableView1 ? 1 : kInfoRows;
}

std::shared_ptr<TableViewCell> MyInfoViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                        const IndexPath& indexPath) {
    if (table == m_tableView1) {
        auto cell = std::dynamic_pointer_cast<PreconstractListCell>(table->dequeueReusableCell("PreconstractListCell"));
        if (!cell) cell = PreconstractListCell::load();
        cell->showBooking(m_nearPreInfo);
        cell->setCanExpand(false);
        cell->setCellTitleLength(true);
        if (cell->title()) cell->title()->setImage(Image::named("t_top.png"));
        const std::string state = platform::textOf(m_nearPreInfo["preState"]);
        // A reused cell still carries the button state of its last use, so "0" and "1" both set
        // the visibility outright.
        if (auto button = cell->jxPre()) {
            if (state == "0") button->setHidden(true);
            else if (state == "1") button->setHidden(false);
            // Without a booking there is nothing to cancel.
            if (m_nearPreInfo.isNull()) button->setHidden(true);
        }
        // Set for new and reused cells alike; a tap on the button comes back through
        // precontractCellClicked. The cell receives a weak pointer and so does not keep the page
        // alive.
        cell->setPreDelegate(std::weak_ptr<PreconstractListCellDelegate>(
            std::dynamic_pointer_cast<MyInfoViewController>(shared_from_this())));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MyInfoTableCell>(table->dequeueReusableCell("MyInfoTableCell"));
    if (!cell) cell = MyInfoTableCell::load();
    if (cell->firstLabel()) cell->firstLabel()->setText(rowLabel(indexPath.row));
    if (cell->secondLabel()) cell->secondLabel()->setText(rowValue(indexPath.row));
    return cell;
}

double MyInfoViewController::tableViewHeightForRow(const std::shared_ptr<TableView>& table, const IndexPath&) {
    return table == m_tableView1 ? kNearRowHeight : kInfoRowHeight;
}

QY_BINDINGS(MyInfoTableCell) {
    return Table().outlet("firstLabel", &Self::m_firstLabel).outlet("secondLabel", &Self::m_secondLabel);
}

// Ties the names used in the interface file to the members. The class assigns these view members
// nowhere else, so a changed name has to be changed on both sides.
QY_BINDINGS(MyInfoViewController) {
    return Table()
        .outlet("scrollView", &Self::m_scrollView)
        .outlet("tableView", &Self::m_tableView)
        .outlet("tableView1", &Self::m_tableView1)
        .outlet("nearLabel", &Self::m_nearLabel)
        .outlet("flipView", &Self::m_flipView)
        .outlet("seeAll", &Self::m_seeAll)
        .action("seeAllPreList:", &Self::seeAllPreList);
}

QY_REGISTER_VIEW(MyInfoTableCell)
QY_REGISTER_VIEW_CONTROLLER(MyInfoViewController)

}  // namespace qy
