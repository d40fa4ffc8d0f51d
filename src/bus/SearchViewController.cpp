/*
 * Runs a bus search page with three panes side by side: by line, by station, and from one station
 * to another. Buttons and sideways drags both end in animato(), which keeps the pane number, the
 * arrow and the scroll position in step. The first two searches and the nearby-station lookup send
 * requests, and requestJsonFinished() sorts the replies by address into a table or the station
 * sheet. The third search hands its two names to a new page. viewDidLoad() creates the supplier
 * that holds both histories, so texts are recorded only from then on.
 */
#include "bus/SearchViewController.h"

#include <cstdio>
#include <deque>
#include <string_view>
#include <unordered_set>

#include "bus/BusTabBar.h"
#include "bus/FanganViewController.h"
#include "bus/GpsCarViewController.h"
#include "bus/MapShift.h"
#include "bus/RunPathCells.h"
#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/TongjiAsk.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/PanGestureRecognizer.h"
#include "shell/WebController.h"
#include "shell/WebViewRequestSimple.h"
#include "ui/BackViewHelper.h"
#include "ui/FailureTexts.h"
#include "ui/QyLang.h"
#include "ui/TabBarHelper.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Button tags are this base plus the page number, so tag 99 stands for page 1. click() subtracts
// the base and animato() adds it back.
constexpr int kFirstButtonTag = 98;
constexpr int kPages = 3;
constexpr double kPageWidth = 320;
// How far the arrow moves per page. m_distance is a multiple of this, and viewWillAppear() divides
// by it to get the page back.
constexpr int kArrowStep = 110;
constexpr double kFailureToast = 5.0;
constexpr double kCheckToast = 3.0;

// A field that was not connected counts as empty. Spaces count as text.
bool hasText(const std::shared_ptr<BusAutoCompleteField>& f) { return f && !f->text().empty(); }

// The format must take exactly one double. A result longer than 63 characters would be cut, not
// overrun the buffer.
std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

// Set in the constructor so that the tab has its title and icon before the page's view is loaded.
SearchViewController::SearchViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("search1.png", "search_act.png", "查询", 0));
}

// Works only once a shared_ptr owns the page, so the constructor can't use it; the delegates are
// wired in viewDidLoad() instead.
std::shared_ptr<SearchViewController> SearchViewController::self() {
    return std::static_pointer_cast<SearchViewController>(shared_from_this());
}

// Fields are numbered from 1. Since a reference is returned, any other number needs a lasting
// empty pointer to refer to.
const std::shared_ptr<BusAutoCompleteField>& SearchViewController::textField(int i) const {
    static const std::shared_ptr<BusAutoCompleteField> none;
    switch (i) {
    case 1: return m_textField1;
    case 2: return m_textField2;
    case 3: return m_textField3;
    case 4: return m_textField4;
    default: return none;
    }
}

void SearchViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("公交查询");
    m_distance = 0;
    auto me = self();
    if (m_mScrollView) {
        const double h = m_mScrollView->frame().height();
        int i = 0;
        for (auto& v : {m_view1, m_view2, m_view3}) {
            if (v) {
                v->setFrame(Rect(kPageWidth * i, 0, kPageWidth, h));
                // the three pages take the scroll view's height, which follows the tab's area
                v->setAutoresizingMask(FlexibleHeight);
                m_mScrollView->addSubview(v);
            }
            // Counted even when a view is missing, so the others keep their places: the third page
            // starts at 640 with or without the second.
            ++i;
        }
        m_mScrollView->setContentSize(Size{kPageWidth * kPages, h});
    }
    // This recognizer only reports drags: gestureRecognizerShouldBegin() turns the page itself and
    // refuses the gesture.
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(std::static_pointer_cast<GestureRecognizerDelegate>(me)));
    view()->addGestureRecognizer(pan);
    // Matches the first page, which is shown at the start; animato() changes the list with the
    // page.
    if (auto bar = toolBar(); bar && m_textField1) bar->setControlList({m_textField1});

    // The four fields share one supplier, which holds both histories.
    m_supplier = std::make_shared<SearchSuggestionSupplier>();
    // Both histories are read before the fields get their data source, so the first suggestions
    // already include stored texts and the first add() extends the stored list instead of
    // replacing it.
    m_supplier->lineHistory().load();
    m_supplier->stationHistory().load();
    // The supplier tells the line field from the station fields by this address, so it must be set
    // before any field can ask.
    m_supplier->setLineField(m_textField1.get());
    for (auto& f : {m_textField1, m_textField2, m_textField3, m_textField4}) {
        if (!f) continue;
        f->registerCellClass("DEMOCustomAutoCompleteCell", "CustomCellId");
        f->setAutoCompleteTableCellBackgroundColor(Color::white());
        f->setAutoCompleteRowHeight(30.0);
        f->setAutoCompleteDataSource(m_supplier);
        f->setAutoCompleteDelegate(std::weak_ptr<AutocompleteDelegate>(std::static_pointer_cast<AutocompleteDelegate>(me)));
    }
    if (m_textField4) m_textField4->setWant(m_view3);
    for (auto& t : {m_tableView1, m_tableView2}) {
        if (!t) continue;
        // The page is passed as a weak pointer, so a table it holds does not hold the page in
        // return and keep both alive.
        t->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(me)));
        t->setDelegate(std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(me)));
    }
    if (m_noticeWeb) {
        m_noticeWeb->setDelegate(std::weak_ptr<WebViewDelegate>(std::static_pointer_cast<WebViewDelegate>(me)));
        RequestSimple::loadUrl(*m_noticeWeb, "/common/notices.jsp?fromOs=IOS");
    }
}

void SearchViewController::viewWillAppear(bool animated) {
    BaseTabViewController::viewWillAppear(animated);
    if (!m_mScrollView) return;
    // pages side by side, as high as the scroll view now stands in the tab's area
    m_mScrollView->setContentSize(Size{kPageWidth * kPages, m_mScrollView->bounds().height()});
    // Puts back the page last chosen, without animation: an m_distance of 220 gives page 2 and an
    // offset of 640.
    m_mScrollView->setContentOffset({double(m_distance / kArrowStep) * kPageWidth, 0}, false);
}

void SearchViewController::viewDidDisappear(bool animated) {
    BaseTabViewController::viewDidDisappear(animated);
    // each search already wrote its history; this keeps the files whole if one write failed
    if (m_supplier) {
        m_supplier->lineHistory().save();
        m_supplier->stationHistory().save();
    }
}

void SearchViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    // The base class is called only while the page has no tab bar controller yet. If there is
    // still none after that, there is no bar to put a button on.
    if (!tabBarController()) BaseTabViewController::onSelected(tabBar);
    auto bar = tabBarController();
    if (!bar) return;
    // A left button that is already there is kept, so selecting the tab again does not stack up
    // new ones.
    if (!bar->navigationItem()->leftBarButtonItem()) {
        // The button may outlive the page, so its action holds a weak pointer and does nothing
        // once the page is gone.
        std::weak_ptr<ViewController> weak = weak_from_this();
        bar->navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
            if (auto page = std::dynamic_pointer_cast<SearchViewController>(weak.lock())) page->back(nullptr);
        }));
    }
    bus::setTabBarBackShown(bar, true);
}

void SearchViewController::click(const std::shared_ptr<View>& sender) {
    if (sender) animato(sender->tag() - kFirstButtonTag);
}

// The one place where the page changes, for buttons and drags alike. The page number, selected
// button, keyboard, toolbar fields, arrow and scroll position change together here; setting one of
// them elsewhere would leave the others behind.
void SearchViewController::animato(int page) {
    m_page = page;
    // All three are cleared first, so that at most one of them is left selected whichever was
    // chosen before.
    for (auto& b : {m_btn1, m_btn2, m_btn3})
        if (b) b->setSelected(false);
    if (auto chosen = std::dynamic_pointer_cast<Control>(view()->viewWithTag(page + kFirstButtonTag)))
        chosen->setSelected(true);
    // The field being edited may be on the page that is about to slide away, so all four give up
    // the keyboard.
    for (auto& f : {m_textField1, m_textField2, m_textField3, m_textField4})
        if (f) f->resignFirstResponder();
    auto bar = toolBar();
    std::vector<std::shared_ptr<View>> fields;
    if (page >= 0 && page < kPages) {
        // Kept apart from the animation so that viewWillAppear() can restore the page later.
        m_distance = page * kArrowStep;
        if (page == 0) fields = {m_textField1};
        if (page == 1) fields = {m_textField2};
        if (page == 2) fields = {m_textField3, m_textField4};
        if (bar) bar->setControlList(fields);
    }
    // The closure copies the two view pointers and plain numbers rather than the page, so it stays
    // valid even if the page goes away during the animation.
    auto arrow = m_arrow;
    auto scroll = m_mScrollView;
    const double dx = m_distance;
    View::animate(0.3, 0, AnimationCurve::EaseInOut, {}, [arrow, scroll, dx, page] {
        // Arrow and pages move by different steps: page 2 puts the arrow at 220 and the scroll
        // view at 640.
        if (arrow) arrow->setTransform(Transform::translation(dx, 0));
        if (scroll) scroll->setContentOffset({page * kPageWidth, 0});
    });
}

// Words the distance to the nearest bus as a difference of stop numbers. Station 8 with the
// nearest bus at 5 reads as 3 stops to go. A missing nearest number becomes -1, which stands for
// no bus, and a missing station number gives the same answer.
std::string SearchViewController::findNearest(const Value& stationNumber, const Value& nearSn, const Value& runPath) {
    static const std::string kNoBus = "查不到距离起始站最近的车辆";
    if (stationNumber.isNull()) return kNoBus;
    const int64_t station = stationNumber.intValue();
    const int64_t nearest = nearSn.isNull() ? -1 : nearSn.intValue();
    if (station == nearest) return "当前站点存在公交车";
    if (nearest == -1) return kNoBus;
    return "最近公交距离" + runPath["startName"].stringValue() + "还有" + std::to_string(station - nearest) + "站";
}

int SearchViewController::pageAfterDrag(int page, Point t) {
    // Sideways only when the drag moved at least as far across as up or down; an upward drag
    // that drifts a little to the right stays on its page.
    if (t.x == 0 || std::abs(t.x) < std::abs(t.y)) return page;
    // Dragging right goes back one page and dragging left goes on one, wrapping at both ends. From
    // page 0, a drag of (40, -10) leads to page 2; from page 2, (-40, 10) leads to page 0.
    if (t.x > 0) return page == 0 ? kPages - 1 : page - 1;
    return page == kPages - 1 ? 0 : page + 1;
}

// The page turns as a side effect of being asked, using the movement so far. The answer is false
// in every case, so the pan never begins and there is no later gesture state to handle.
bool SearchViewController::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& g) {
    auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
    if (!pan) return false;
    const int next = pageAfterDrag(m_page, pan->translationInView(view()));
    if (next != m_page) animato(next);
    return false;
}

// The action becomes part of the address by which requestJsonFinished() recognises the reply, so a
// name changed here must be changed there too. If no key can be made, nothing is sent.
void SearchViewController::askCached(const char* action, const std::string& name) {
    auto key = DataAskKey::initWithAction(std::string(action), WebServiceAsk::webServiceBaseUrl() + "/bus");
    if (!key) return;
    key->setParam("name", name);
    requests().sendCached(key);
}

// An empty field is ignored without a message, unlike in searchBySAndS().
void SearchViewController::searchByLine(const std::shared_ptr<View>&) {
    if (!hasText(m_textField1)) return;
    const std::string name = m_textField1->text();
    m_textField1->resignFirstResponder();
    askCached("allStationOfRPName", name);
    // Recorded when asked, not when answered, so a name that finds nothing is kept as well.
    addLinehisObject(name);
}

// Works like searchByLine(), but the text goes to the station history, which all three station
// fields draw their suggestions from.
void SearchViewController::searchByStation(const std::shared_ptr<View>&) {
    if (!hasText(m_textField2)) return;
    const std::string name = m_textField2->text();
    m_textField2->resignFirstResponder();
    askCached("stationsRPByName", name);
    addStationhisObject(name);
}

// The start is checked first, so with both fields empty only the message about the start appears.
// Nothing is requested here: the page that is pushed receives the two names.
void SearchViewController::searchBySAndS(const std::shared_ptr<View>&) {
    if (!hasText(m_textField3)) {
        ToastView::me()->show("请输入起始站点", kCheckToast);
        return;
    }
    if (!hasText(m_textField4)) {
        ToastView::me()->show("请输入目的站点", kCheckToast);
        return;
    }
    const std::string start = m_textField3->text(), end = m_textField4->text();
    // Start goes in before end, so the end is the newer entry. A name already in the history is
    // not added again and keeps its old place.
    addStationhisObject(start);
    addStationhisObject(end);
    push(FanganViewController::initWithName("FanganViewController", nullptr, start, end));
}

void SearchViewController::push(const std::shared_ptr<ViewController>& page) {
    if (!page) return;
    auto bar = tabBarController();
    // Inside a tab bar the new page goes on the stack that holds the whole tab bar controller. The
    // page's own navigation controller is used only when there is no tab bar.
    auto nav = bar ? bar->navigationController() : navigationController();
    if (nav) nav->pushViewController(page, true);
}

// The result arrives later: a position in mapViewDidUpdateUserLocation(), a failure in
// mapViewDidFailToLocateUserWithError().
void SearchViewController::startLocation(const std::shared_ptr<View>&) {
    LocationService::location(std::static_pointer_cast<LocationServiceDelegate>(self()));
}

// A zero or negative coordinate sends nothing and shows nothing; the caller has already told the
// passenger. Numbers travel as text with fixed decimals, so latitude 31.2 is sent as "31.200000".
void SearchViewController::getStations(double latitude, double longitude, double lim) {
    if (longitude <= 0 || latitude <= 0) return;
    auto form = Value::dictionary();
    form.set("latitude", format("%.6f", latitude));
    form.set("longitude", format("%.6f", longitude));
    form.set("lim", format("%.1f", lim));
    requests().post(WebServiceAsk::webServiceBaseUrl() + "/bus/getStations", form);
}

void SearchViewController::mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>&,
                                                        const std::shared_ptr<UserLocation>& userLocation) {
    if (!userLocation) return;
    // The kit reports in the map's shifted system; the stations are kept in WGS-84, so the
    // position is shifted back first, as the nearby map does.
    const LocationCoordinate2D q = bus::unshiftedPosition(userLocation->location().coordinate);
    // Tested after the shift, on the same values that are sent. Zero or less in either coordinate
    // is treated as a failed fix.
    if (q.latitude <= 0 || q.longitude <= 0) {
        ToastView::me()->show("定位失败，请稍后再试", kFailureToast);
        return;
    }
    ToastView::me()->show("定位成功，开始查找。", kCheckToast);
    getStations(q.latitude, q.longitude, kRadius);
}

void SearchViewController::mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>&, const LocationError& error) {
    Log::debug("bus", "position failed: " + error.message);
    ToastView::me()->show("定位失败，请稍后再试", kFailureToast);
}

// A reply without a proper list becomes an empty array, so the row count is 0 and the previous
// search's rows disappear. The list is replaced before the reload because the table reads its rows
// from it.
void SearchViewController::setByLineResult(Value rows) {
    m_byLineResult = rows.isArray() ? std::move(rows) : Value::array();
    if (m_tableView1) m_tableView1->reloadData();
}

void SearchViewController::setByStationResult(Value rows) {
    m_byStationResult = rows.isArray() ? std::move(rows) : Value::array();
    if (m_tableView2) m_tableView2->reloadData();
}

// Replies to every request of this page arrive here, and the address alone tells which one was
// answered. At most one of the three flags is true, and any other address is dropped before the
// reply is unpacked.
void SearchViewController::requestJsonFinished(const Value& json, const std::string& address) {
    const bool byLine = isReplyTo(address, "bus", "allStationOfRPName");
    const bool byStation = !byLine && isReplyTo(address, "bus", "stationsRPByName");
    const bool near = !byLine && !byStation && isReplyTo(address, "bus", "getStations");
    if (!byLine && !byStation && !near) return;
    auto response = ServiceResponse::initWithJson(json);
    if (!response) return;
    const Value& result = response->result();
    if (byLine) {
        setByLineResult(result["lines"]);
        // Counted on the stored list rather than the raw reply, so a missing list and an empty one
        // both show the message.
        if (m_byLineResult.count() == 0) ToastView::me()->show("该线路不存在", kFailureToast);
    } else if (byStation) {
        setByStationResult(result["lines"]);
        if (m_byStationResult.count() == 0) ToastView::me()->show("查找不到该站点", kFailureToast);
    } else {
        // Held in a member because the names below are read in place from this value, which must
        // stay alive while they are compared.
        m_stations = result["array"];
        if (!m_stations.isArray() || m_stations.count() == 0) {
            ToastView::me()->show("您附近没有可供选择的站点", kFailureToast);
            return;
        }
        // distinct names in the order first seen; a set keeps a long answer linear
        // (names read in place from the reply, copied only once each)
        m_nearStations.clear();
        const auto& items = m_stations.items();
        // The set holds views, not copies. Each view points into m_stations or into spelt, so both
        // must outlive it and keep their strings where they are.
        std::unordered_set<std::string_view> seen;
        seen.reserve(items.size());
        // A deque leaves its elements in place as it grows. A vector would move its strings, and
        // the views already in the set would point at freed memory.
        std::deque<std::string> spelt;  // names given as numbers, in text form
        for (const auto& s : items) {
            const Value* named = nullptr;
            for (const auto& [key, value] : s.entries())
                if (key == "busStationName") {
                    named = &value;
                    break;
                }
            std::string_view name;
            if (named && named->isText()) name = named->text();
            else if (named) name = spelt.emplace_back(named->stringValue());
            // The insert succeeds only the first time a name is seen, so "A", "B", "A" gives the
            // rows "A", "B".
            if (seen.insert(name).second) m_nearStations.emplace_back(name);
        }
        // The sheet comes up in the next turn of the loop: a long answer's names and its
        // rows are then two tasks, neither holding the loop for both.
        std::weak_ptr<SearchViewController> weak = self();
        // The page may be closed before that turn comes, so the task holds it weakly and then does
        // nothing.
        RunLoop::main().post([weak] {
            if (auto page = weak.lock()) page->showNearStations();
        });
    }
}

void SearchViewController::showNearStations() {
    if (m_nearStations.empty()) return;
    // The sheet is made once and reused, which is why its rows are reloaded before each showing:
    // the names may have changed since the last one.
    if (!m_actionSheet) {
        m_actionSheet = MyActionSheet::create();
        m_actionSheet->setDataSource(std::weak_ptr<PickerViewDataSource>(std::static_pointer_cast<PickerViewDataSource>(self())));
        // The cast goes through MyActionSheetDelegate, which supplies the picker delegate part the
        // sheet is given.
        m_actionSheet->setDelegate(std::weak_ptr<PickerViewDelegate>(std::static_pointer_cast<MyActionSheetDelegate>(self())));
    }
    m_actionSheet->reloadAllComponents();
    m_actionSheet->showInView(view());
}

// Serves all the requests of this page alike. The result lists are not touched, so rows from an
// earlier search stay on screen.
void SearchViewController::requestError(const ServiceError& error, const std::string&) {
    Log::debug("bus", "search failed: " + error.message);
    ToastView::me()->show(kServiceFailed, kFailureToast);
}

int SearchViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& table, int) {
    // The count must come from the same list that tableViewCellForRow() indexes, since that method
    // does not check the row itself.
    if (table == m_tableView1) return int(m_byLineResult.count());
    if (table == m_tableView2) return int(m_byStationResult.count());
    return 0;
}

std::shared_ptr<TableViewCell> SearchViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                         const IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (table == m_tableView1) {
        if (auto cell = bus::dequeueOrLoad<RunPathCell>(table, "RunPathCell")) {
            cell->setJson(m_byLineResult[row]);
            return cell;
        }
    } else if (table == m_tableView2) {
        if (auto cell = bus::dequeueOrLoad<RunPathStationCell>(table, "RunPathStationCell")) {
            cell->setJson(m_byStationResult[row]);
            return cell;
        }
    }
    // Reached when the cell could not be loaded or the table is neither of the two; a blank cell
    // is returned so that the table does not get a null one.
    return std::make_shared<TableViewCell>();
}

double SearchViewController::tableViewHeightForRow(const std::shared_ptr<TableView>& table, const IndexPath&) {
    // Must name the same cell files as tableViewCellForRow(), or rows would be given the height of
    // another cell.
    return bus::rowHeightOf(table == m_tableView1 ? "RunPathCell" : "RunPathStationCell");
}

// Opens the chosen line. A row from the station search also passes on that station's id and its
// name on the line; for a row from the line search both stay null.
void SearchViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    Value record;
    Value stationId, stationName;
    if (table == m_tableView1 && row < m_byLineResult.count()) {
        record = m_byLineResult[row];
    } else if (table == m_tableView2 && row < m_byStationResult.count()) {
        record = m_byStationResult[row];
        stationId = record["busStationId"];
        stationName = record["curName"];
    } else {
        return;
    }
    std::make_shared<TongjiAsk>()->myAsk("线路点击", record["runPathName"]);
    push(GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, true, stationId, stationName));
}

int SearchViewController::pickerViewNumberOfRowsInComponent(const std::shared_ptr<PickerView>&, int) {
    return int(m_nearStations.size());
}

std::string SearchViewController::pickerViewTitleForRow(const std::shared_ptr<PickerView>&, int row, int) {
    // A row outside the list gives an empty title instead of reading past the end.
    return row >= 0 && row < int(m_nearStations.size()) ? m_nearStations[size_t(row)] : std::string();
}

void SearchViewController::didSelectedView(const std::shared_ptr<View>&, int index, MyActionSheet&) {
    // Only fills in the start field of the third page; the passenger still has to start the
    // search.
    if (index >= 0 && index < int(m_nearStations.size()) && m_textField3) m_textField3->setText(m_nearStations[size_t(index)]);
}

// Takes the notice id from the link's fragment: "1024" is accepted, while "12a", an empty one or
// one of 19 digits is not. Eighteen digits fit a signed 64-bit integer, and the check leaves only
// digits to be joined to the notice's address.
std::optional<std::string> SearchViewController::noticeIdOf(const std::string& url) {
    const UrlParts parts = splitUrl(url);
    if (parts.scheme != "appinterface" || !parts.fragment) return std::nullopt;
    const std::string& id = *parts.fragment;
    if (id.empty() || id.size() > 18) return std::nullopt;
    for (char c : id)
        if (c < '0' || c > '9') return std::nullopt;
    return id;
}

bool SearchViewController::webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType) {
    // Links of any other scheme load in the strip as usual.
    if (splitUrl(url).scheme != "appinterface") return true;
    // The strip's own links are handled here and never loaded.
    if (auto id = noticeIdOf(url)) {
        auto page = std::dynamic_pointer_cast<WebController>(QyLang::loadNib("WebController"));
        if (page) {
            page->setURL(Settings::shared().operatorSiteUrl() + "/Mobile/MobileNotice/NoticeContent/tabid/125/ID/" + *id);
            page->setWebtitle("通知公告");
            if (auto nav = navigationController()) nav->pushViewController(page, true);
        }
    }
    // Also reached when the link has no usable id or the page could not be loaded: the strip then
    // stays as it is.
    return false;
}

void SearchViewController::autoCompleteTextFieldDidSelect(const std::shared_ptr<AutocompleteTextField>&,
                                                          const std::string& text,
                                                          const std::shared_ptr<const AutocompletionObject>& object,
                                                          const IndexPath&) {
    // Choosing a suggestion starts no search and adds nothing to a history; that waits for one of
    // the search actions.
    if (!object) Log::debug("bus", "suggestion chosen: " + text);
}

void SearchViewController::addLinehisObject(const std::string& text) {
    // add() skips a text already kept and writes the file itself, so no save is needed here.
    // Before viewDidLoad() there is no supplier and the text is dropped.
    if (m_supplier) m_supplier->lineHistory().add(text);
}

void SearchViewController::addStationhisObject(const std::string& text) {
    if (m_supplier) m_supplier->stationHistory().add(text);
}

std::vector<std::string> SearchViewController::linehis() const {
    // The result is a copy, so later searches do not change a list already handed out.
    return m_supplier ? *m_supplier->lineHistory().snapshot() : std::vector<std::string>{};
}

std::vector<std::string> SearchViewController::stationhis() const {
    return m_supplier ? *m_supplier->stationHistory().snapshot() : std::vector<std::string>{};
}

// The strings are the names by which the interface's connections find these members. A member can
// be renamed freely, but a string must change together with the interface, and the colon is part
// of an action's name.
QY_BINDINGS(SearchViewController) {
    return Table()
        .outlet("mScrollView", &Self::m_mScrollView)
        .outlet("view1", &Self::m_view1)
        .outlet("view2", &Self::m_view2)
        .outlet("view3", &Self::m_view3)
        .outlet("btn1", &Self::m_btn1)
        .outlet("btn2", &Self::m_btn2)
        .outlet("btn3", &Self::m_btn3)
        .outlet("arrow", &Self::m_arrow)
        .outlet("textField1", &Self::m_textField1)
        .outlet("textField2", &Self::m_textField2)
        .outlet("textField3", &Self::m_textField3)
        .outlet("textField4", &Self::m_textField4)
        .outlet("tableView1", &Self::m_tableView1)
        .outlet("tableView2", &Self::m_tableView2)
        .outlet("noticeWeb", &Self::m_noticeWeb)
        .action("click:", &Self::click)
        .action("searchByLine:", &Self::searchByLine)
        .action("searchByStation:", &Self::searchByStation)
        .action("searchBySAndS:", &Self::searchBySAndS)
        .action("startLocation:", &Self::startLocation);
}

QY_REGISTER_VIEW_CONTROLLER(SearchViewController)

}  // namespace qy
