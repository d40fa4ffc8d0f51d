/*
 * Runs a two-page list of favourites, with lines in the first table and stations in the second,
 * both read from one ScData object. A tap on a page button or a sideways drag ends in animato,
 * which records the page and slides the arrow and the scroll view. A delete tap goes from the cell
 * through a confirmation to the controller's remove, which writes a shortened copy of the list and
 * changes the shown list only when the write reports success. Since the table callbacks read
 * ScData directly, each replacement of it has to be followed by a reload of the tables it feeds.
 */
#include "bus/ShoucangController.h"

#include <cmath>

#include "bus/GpsCarViewController.h"
#include "bus/LineSearchViewController.h"
#include "platform/core/Log.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/PanGestureRecognizer.h"
#include "platform/view/TabBarController.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// The tag of the first page's button: tag 98 gives page 0 and tag 99 page 1, so the tags in the
// interface file must follow on from each other.
constexpr int kFirstButtonTag = 98;
constexpr double kPageWidth = 320;
// How far the arrow moves per page; viewWillAppear also divides by it to get the page back from
// m_distance.
constexpr int kArrowStep = 160;

// Answers the delete question for the entry the row showed when it was asked.
class DeleteConfirmation : public AlertViewClickedButton {
public:
    // The target is held weakly: if the page is gone by the time the question is answered, nothing
    // is deleted.
    DeleteConfirmation(int type, Value entry, std::weak_ptr<DeleteScDelegate> target)
        : m_type(type), m_entry(std::move(entry)), m_target(std::move(target)) {}
    void alertViewClickedButtonAtIndex(AlertView&, int index) override {
        // Button 0 is the cancel button, as the alert is built in deleteSc; the confirming one is
        // 1.
        if (index == 0) return;
        auto target = m_target.lock();
        if (!target) return;
        if (m_type == ScCell::kLine) target->deleteLine(m_entry);
        else if (m_type == ScCell::kStation) target->deleteStation(m_entry);
    }

private:
    int m_type;
    Value m_entry;
    std::weak_ptr<DeleteScDelegate> m_target;
};

// Removes every entry equal to `entry` (a list may hold one several times).
void removeAll(Value& list, const Value& entry) {
    // Goes from the end so that a removal does not shift entries still to be checked. Removing A
    // from [A, B, A] drops index 2, keeps 1, drops 0 and leaves [B]. An empty list fails the test
    // at once, before the wrapped index is used.
    for (size_t i = list.count(); i-- > 0;)
        if (list[i] == entry) list.removeAt(i);
}

}  // namespace

// ---- ScCell ----

void ScCell::setLine(const Value& line) {
    // The type decides which of the two entry fields counts; in a reused cell the other may still
    // hold an older entry.
    m_type = kLine;
    m_lineinfo = line;
    if (m_titlelabel) m_titlelabel->setText(line["runPathName"].stringValue());
}

void ScCell::setStation(const Value& name) {
    m_type = kStation;
    m_stationName = name;
    if (m_titlelabel) m_titlelabel->setText(name.stringValue());
}

void ScCell::deleteSc(const std::shared_ptr<View>&) {
    // A cell that was given neither a line nor a station has type 0 and asks nothing.
    if (m_type != kLine && m_type != kStation) return;
    // The alert gets only a weak pointer to its delegate, so the cell has to own it; as a local it
    // would be destroyed on return and the answer would reach nobody.
    m_confirm = std::make_shared<DeleteConfirmation>(m_type, m_type == kLine ? m_lineinfo : m_stationName, m_deletesc);
    auto alert = std::make_shared<AlertView>("删除", m_type == kLine ? "确认删除线路？" : "确认删除站点？",
                                             std::weak_ptr<AlertViewDelegate>(m_confirm), "取消",
                                             std::vector<std::string>{"确认"});
    alert->show();
}

QY_BINDINGS(ScCell) { return Table().outlet("titlelabel", &Self::m_titlelabel).action("deleteSc:", &Self::deleteSc); }
QY_REGISTER_VIEW(ScCell)

// ---- ShoucangController ----

ShoucangController::ShoucangController() : m_scdata(std::make_unique<ScData>()) {
    // Set in the constructor, since the tab bar needs the item before this page's view is loaded.
    setTabBarItem(TabBarHelper::tabBarItemFor("col.png", "col_act.png", "收藏", 0));
}

void ShoucangController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("我的收藏");
    m_distance = 0;
    auto me = std::static_pointer_cast<ShoucangController>(shared_from_this());
    // This recognizer serves only as a trigger: its delegate method reads the drag, changes the
    // page and then refuses the gesture.
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(std::static_pointer_cast<GestureRecognizerDelegate>(me)));
    view()->addGestureRecognizer(pan);
    for (auto& t : {m_table1, m_tab2}) {
        if (!t) continue;
        t->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(me)));
        t->setDelegate(std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(me)));
    }
    if (m_scrollView) {
        // Side by side, one page each, and as high as the scroll view, which follows the tab's
        // area: a list longer than the screen scrolls to its last row.
        const double h = m_scrollView->bounds().height();
        int i = 0;
        for (auto& t : {m_table1, m_tab2}) {
            if (t) {
                t->setFrame(Rect(kPageWidth * i, 0, kPageWidth, h));
                t->setAutoresizingMask(FlexibleHeight);
            }
            // Counted even when a table is missing, so the second one still lands on the second
            // page, at x 320.
            ++i;
        }
        m_scrollView->setContentSize(Size{kPageWidth * 2, h});
    }
}

void ShoucangController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (m_scrollView) {
        // The height may have changed since loading, so the content size is taken again before the
        // offset is restored. A distance of 160 gives 160 / 160 = 1 and so x 320; the division is
        // on integers.
        m_scrollView->setContentSize(Size{kPageWidth * 2, m_scrollView->bounds().height()});
        m_scrollView->setContentOffset({double(m_distance / kArrowStep) * kPageWidth, 0}, false);
    }
    // the line page may have added favourites meanwhile
    m_scdata = std::make_unique<ScData>();
    // Only after ScData has been read anew, because the reload asks for its rows.
    if (m_table1) m_table1->reloadData();
    if (m_tab2) m_tab2->reloadData();
}

void ShoucangController::click(const std::shared_ptr<View>& sender) {
    if (sender) animato(sender->tag() - kFirstButtonTag);
}

void ShoucangController::animato(int page) {
    m_page = page;
    // Both buttons are cleared first, then the chosen one is looked up by its tag; a tag that no
    // control has leaves none selected.
    for (auto& b : {m_btn1, m_btn2})
        if (b) b->setSelected(false);
    if (auto chosen = std::dynamic_pointer_cast<Control>(view()->viewWithTag(page + kFirstButtonTag)))
        chosen->setSelected(true);
    if (page == 0) m_distance = 0;
    else if (page == 1) m_distance = kArrowStep;
    else if (page == 2) m_distance = 220;
    auto arrow = m_arrow;
    auto scroll = m_scrollView;
    const double dx = m_distance;
    // Captures the views themselves instead of the controller, so the animation does not depend on
    // the controller's lifetime. Page 1 puts the arrow at 160 and the scroll view at 320.
    View::animate(0.3, 0, AnimationCurve::EaseInOut, {}, [arrow, scroll, dx, page] {
        if (arrow) arrow->setTransform(Transform::translation(dx, 0));
        if (scroll) scroll->setContentOffset({page * kPageWidth, 0});
    });
    Log::debug("bus", "favourites page at x " + std::to_string(page * kPageWidth));
}

int ShoucangController::pageAfterDrag(int page, Point t) {
    // Sideways only when the drag moved at least as far across as up or down.
    if (t.x == 0 || std::abs(t.x) < std::abs(t.y)) return page;
    // From page 0 a drag of (30, 10) gives 1 and one of (-30, 10) gives 0 + 1 = 1; from page 1
    // both lead to 0. A drag of (30, 40) has already returned the old page, while (20, 20) still
    // counts as sideways.
    if (t.x > 0) return page == 0 ? 1 : page - 1;
    return page == 1 ? 0 : page + 1;
}

bool ShoucangController::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) {
    auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
    if (!pan) return false;
    const int next = pageAfterDrag(m_page, pan->translationInView(view()));
    if (next != m_page) animato(next);
    // False in every case: the page change has been made above, and the pan itself never needs to
    // begin.
    return false;
}

void ShoucangController::deleteLine(const Value& line) { remove(ScCell::kLine, line); }

void ShoucangController::deleteStation(const Value& name) { remove(ScCell::kStation, name); }

// Two quick deletions from [A, B, C] show the order: deleting A sends [B, C] to the disk, and
// deleting B before the report starts from that list, not from the one shown, and sends [C].
// Starting from the shown list would write [A, C] and bring A back.
void ShoucangController::remove(int type, const Value& entry) {
    const bool lines = type == ScCell::kLine;
    Unwritten& out = m_unwritten[lines ? 0 : 1];
    // After a deletion still on its way to the disk, not before it.
    Value next = (out.count > 0 ? out.newest : lines ? m_scdata->linelist() : m_scdata->stationlist()).copy();
    const size_t before = next.count();
    removeAll(next, entry);
    // Nothing matched, for instance on a second confirmation for the same entry, so there is
    // nothing to write.
    if (next.count() == before) return;
    // The row goes once the file no longer holds it: a deletion that cannot be written (a full
    // disk) leaves the row, says so, and is not tried again behind the person's back.
    std::weak_ptr<ShoucangController> weak = std::static_pointer_cast<ShoucangController>(shared_from_this());
    // Holds the controller weakly because the page may be gone when the write ends; the failure
    // message comes before the lock and so appears even then.
    auto done = [weak, lines, next](bool written) {
        if (!written) ToastView::me()->show(lines ? "删除线路失败" : "删除站点失败", 3.0);
        auto self = weak.lock();
        if (!self) return;
        Unwritten& out = self->m_unwritten[lines ? 0 : 1];
        // With the last outstanding write the newest list is dropped, and the next deletion starts
        // from the shown list again.
        if (out.count > 0 && --out.count == 0) out.newest = Value();
        if (written) {
            (lines ? self->m_scdata->linelist() : self->m_scdata->stationlist()) = next.copy();
        } else {
            // The lists shown are what is stored or still being stored: an appearance meanwhile
            // may have read the refused deletion while it waited, and it is undone there too.
            self->m_scdata = std::make_unique<ScData>();
            // The new ScData replaced both lists, so the other table is reloaded here; the table
            // of the deleted entry follows below in either case.
            if (self->m_table1 && !lines) self->m_table1->reloadData();
            if (self->m_tab2 && lines) self->m_tab2->reloadData();
        }
        if (auto& table = lines ? self->m_table1 : self->m_tab2) table->reloadData();
    };
    // A false return means the write was not taken on and no report will follow, so the failure is
    // handled on the spot.
    if (!ScData::writeToPlist(lines ? ScData::kLineFile : ScData::kStationFile, next, done)) {
        done(false);
        return;
    }
    // Recorded after the write is accepted. This relies on done running later than this point; a
    // report from inside the call would be counted after it had already been settled.
    out.newest = next;
    ++out.count;
}

int ShoucangController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    if (table == m_table1) return int(m_scdata->linelist().count());
    if (table == m_tab2) return int(m_scdata->stationlist().count());
    return 0;
}

std::shared_ptr<TableViewCell> ShoucangController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                       const IndexPath& indexPath) {
    // A reusable cell is tried first, then a new one from the interface file, and a plain empty
    // cell stands in if neither is an ScCell.
    auto cell = std::dynamic_pointer_cast<ScCell>(table->dequeueReusableCell("ScCell"));
    if (!cell) cell = std::dynamic_pointer_cast<ScCell>(InterfaceFile::firstTopLevelObject("ScCell").view);
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setReuseIdentifier("ScCell");
    const size_t row = size_t(indexPath.row);
    // The row is not checked against the list, so the list must still be the one the table last
    // counted.
    if (table == m_table1) cell->setLine(m_scdata->linelist()[row]);
    else cell->setStation(m_scdata->stationlist()[row]);
    cell->setDeletesc(std::weak_ptr<DeleteScDelegate>(std::static_pointer_cast<ShoucangController>(shared_from_this())));
    return cell;
}

// Prefers the navigation controller around the tab bar, so the new page covers the whole tab
// section; without a tab bar it uses the page's own, and without either nothing happens.
void ShoucangController::push(const std::shared_ptr<ViewController>& page) {
    if (!page) return;
    auto bar = tabBarController();
    auto nav = bar ? bar->navigationController() : navigationController();
    if (nav) nav->pushViewController(page, true);
}

// Checks the row against the current list, so a tap on a row that no longer exists is ignored. A
// line is passed on as its whole entry, a station only as its name.
void ShoucangController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (table == m_table1 && row < m_scdata->linelist().count()) {
        push(GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, m_scdata->linelist()[row], true, Value(),
                                                Value()));
    } else if (table == m_tab2 && row < m_scdata->stationlist().count()) {
        push(LineSearchViewController::initWithNibName("LineSearchViewController", nullptr,
                                                       m_scdata->stationlist()[row].stringValue()));
    }
}

// The names must match those in the interface file. An outlet that is not connected stays null,
// which is why the methods above test the views before use.
QY_BINDINGS(ShoucangController) {
    return Table()
        .outlet("btn1", &Self::m_btn1)
        .outlet("btn2", &Self::m_btn2)
        .outlet("arrow", &Self::m_arrow)
        .outlet("table1", &Self::m_table1)
        .outlet("tab2", &Self::m_tab2)
        .outlet("scrollView", &Self::m_scrollView)
        .action("click:", &Self::click);
}
QY_REGISTER_VIEW_CONTROLLER(ShoucangController)

}  // namespace qy
