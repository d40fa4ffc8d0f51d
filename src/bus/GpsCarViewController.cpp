/*
 * Runs a line page on three separate asks (stations, bus positions and times) whose replies may
 * come in any order. Loading, a refresh, a tapped station and a direction switch all go through
 * queryGps, which sends a new positions ask and also asks for the stations and times while those
 * are still absent. Each reply is stored and then drawn. reloadData draws nothing until the
 * stations are there, so positions that come first wait in m_carsGps. m_flag picks the direction,
 * both in what is asked and in which keys are read from the replies.
 */
#include "bus/GpsCarViewController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "bus/LineHeader.h"
#include "bus/ScData.h"
#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/draw/Image.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/geometry/TextMetrics.h"
#include "ui/BackViewHelper.h"
#include "ui/FailureTexts.h"
#include "ui/TextFit.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

// Counted in characters, so a Chinese character or a full-width sign uses up one, not its three
// UTF-8 bytes.
constexpr size_t kTimetableBreakAfter = 34;
constexpr double kTimetableLineHeight = 20;  // the times' one line in the interface file
constexpr double kTimetableBand = 40;        // the times and the interval under them
constexpr double kTimetableLinesShown = 5;

// Keeps a label's shape when a value has no text: with a start of 06:00 and an empty end the line
// reads 首末班:06:00---.
std::string orDash(const Value& v) {
    std::string s = v.stringValue();
    return s.empty() ? "--" : s;
}

}  // namespace

// Only stores what the page was opened with. Nothing is asked and no label is touched before
// viewDidLoad.
std::shared_ptr<GpsCarViewController> GpsCarViewController::initWithinfo(const std::string& nibName, const void*,
                                                                         const Value& runPath, bool flag,
                                                                         const Value& currenTag,
                                                                         const Value& currentName) {
    auto page = std::make_shared<GpsCarViewController>();
    if (!nibName.empty()) page->setNibName(nibName);
    page->m_runPath = runPath;
    // The record's own flag wins over the argument, and only the text "1" gives true: a record
    // with flag "3" opens with m_flag false even if the caller passed true.
    page->m_flag = runPath.has("flag") ? runPath["flag"].stringValue() == "1" : flag;
    page->m_curretnTag = currenTag;
    page->m_currentname = currentName;
    return page;
}

void GpsCarViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The buttons' closures hold the page weakly. The page owns its navigation item and so the
    // buttons, and a strong pointer in them would keep the page alive for ever.
    std::weak_ptr<GpsCarViewController> weak = std::static_pointer_cast<GpsCarViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = weak.lock()) self->back(nullptr);
    }));
    setTitle(m_runPath["runPathName"].stringValue());
    if (m_treeNodeView) m_treeNodeView->setTreeNodeDelegate(weak);
    // Where the end labels rest: each redraw lifts them and brings them back here.
    if (m_startLable) m_startHome = m_startLable->frame();
    if (m_endLable) m_endHome = m_endLable->frame();

    auto refresh = std::make_shared<Button>(Rect(0, 0, 31, 30));
    refresh->setImage(Image::named("com_refresh.png"), StateNormal);
    refresh->addTarget(shared_from_this(), [weak](const std::shared_ptr<Control>&) {
        if (auto self = weak.lock()) self->queryGps();
    }, TouchUpInside, "queryGps");
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(refresh));

    // queryGps asks for the stations too while none have arrived. The once option of the ask keeps
    // that from sending the same request twice here.
    askStations();
    queryGps();
}

void GpsCarViewController::askStations() {
    auto key = DataAskKey::initWithAction(std::string("searchSSR"), WebServiceAsk::webServiceBaseUrl() + "/bus");
    if (!key) return;
    key->setParam("rpId", m_runPath["runPathId"]);
    // Sent once: a refresh while the stations are on their way does not ask again.
    requests().sendCached(key, {.busy = false, .once = true});
}

// The bus count and the querying text take turns, so one is hidden whenever the other shows. Each
// outlet is checked because an interface file may leave it unconnected.
void GpsCarViewController::showQuerying(bool on) {
    if (m_queryingLable) m_queryingLable->setHidden(!on);
    if (m_caloutLable) m_caloutLable->setHidden(on);
    if (!m_queryNotice) return;
    m_queryNotice->setHidden(!on);
    // A refresh during a running query finds the indicator already turning and does not start it
    // again.
    if (on && !m_queryNotice->isAnimating()) m_queryNotice->startAnimating();
    if (!on) m_queryNotice->stopAnimating();
}

// The querying state set here ends in reloadData or stationsFailed, not when the request is sent.
void GpsCarViewController::queryGps() {
    showQuerying(true);
    // A station list that failed is asked again with the next refresh.
    if (!m_runPathInfo.isDict()) askStations();

    const std::string root = WebServiceAsk::webServiceBaseUrl();
    const std::string runPathId = m_runPath["runPathId"].stringValue();
    auto form = Value::dictionary();
    form.set("rpId", m_runPath["runPathId"]);
    form.set("flag", m_flag ? "1" : "3");
    // Each positions ask remembers which ask it is, so an answer that a later ask (a
    // refresh, a direction switch) has overtaken is dropped.
    PageAsk positions;
    // The serial rises before the ask is sent, and the direction and line are captured as they are
    // now. If ask 1 is still open when a refresh sends ask 2, m_positionsSerial is 2 and the
    // answer to ask 1 no longer matches.
    positions.onReply = [this, serial = ++m_positionsSerial, up = m_flag, runPathId](const Value& json, const std::string&) {
        positionsReplied(json, serial, up, runPathId);
    };
    // Reads the serial that onReply has just raised, so both handlers carry the same number. Set
    // up before onReply, it would take the previous ask's number and every failure would be
    // ignored.
    positions.onFailure = [this, serial = m_positionsSerial](const ServiceError&, const std::string&) {
        positionsFailed(serial);
    };
    requests().post(root + "/bus/gpsForRPF", form, std::move(positions));

    // A times record that has arrived is kept for the life of the page. A direction switch only
    // reads other keys from it, while a failed or unusable answer leaves it empty, so the next
    // query asks again.
    if (m_busTimeInfo.isDict()) {
        reloadBusTimeInfo();
    } else {
        auto times = Value::dictionary();
        times.set("runPathId", m_runPath["runPathId"]);
        times.set("flag", m_flag ? "0" : "2");
        requests().post(root + "common/busQuery", times, {.busy = false});
    }
}

// Handles the answer to one positions ask; the arguments after json are the state captured when it
// was sent.
void GpsCarViewController::positionsReplied(const Value& json, uint64_t serial, bool up, const std::string& runPathId) {
    if (serial != m_positionsSerial || up != m_flag || runPathId != m_runPath["runPathId"].stringValue()) {
        Log::debug("bus", "positions of an earlier ask dropped");
        return;
    }
    if (auto r = ServiceResponse::initWithJson(json)) {
        const Value lists = r->result()["lists"];
        // A reply whose lists is no array means no buses. A reply that cannot be read as a service
        // response at all leaves the earlier buses in place.
        m_carsGps = lists.isArray() ? lists : Value::array();
    }
    reloadData();
    if (m_carsGps.count() == 0) ToastView::me()->show("查找不到当前路线车辆GPS信息", kToastSeconds);
}

// The buses of the last good answer stay and are drawn again, which also ends the querying state
// once stations are there.
void GpsCarViewController::positionsFailed(uint64_t serial) {
    if (serial != m_positionsSerial) return;
    ToastView::me()->show(kServiceFailed, kToastSeconds);
    reloadData();
}

void GpsCarViewController::stationsReplied(const Value& json) {
    auto r = ServiceResponse::initWithJson(json);
    // Stations the page cannot draw are no stations: told, and asked again by the refresh.
    if (!r || !r->result().isDict()) {
        stationsFailed();
        return;
    }
    m_runPathInfo = r->result();
    // Buses that came before the stations are already in m_carsGps and get drawn here.
    reloadData();
}

// Stations already loaded stay on the page, and a later failure goes unmentioned.
void GpsCarViewController::stationsFailed() {
    // Without stations nothing can be drawn: say so instead of querying for ever.
    if (m_runPathInfo.isDict()) return;
    showQuerying(false);
    // showQuerying(false) has just uncovered this label, so it is emptied to keep it from showing
    // a bus count that is not known.
    if (m_caloutLable) m_caloutLable->setText("");
    ToastView::me()->show(kServiceFailed, kToastSeconds);
}

// Takes the replies for times and stations. Positions do not pass here, because their ask carries
// its own handlers.
void GpsCarViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // A reply without an address counts as a times reply, so this test has to come before the one
    // for stations.
    if (address.empty() || isReplyTo(address, "common", "busQuery")) {
        auto r = ServiceResponse::initWithJson(json);
        setBusTimeInfo(r && r->result().isDict() ? r->result() : Value());
        return;
    }
    if (isReplyTo(address, "bus", "searchSSR")) stationsReplied(json);
}

// Only the loss of the stations is told to the user. Failed times are just logged, and the labels
// keep what they show.
void GpsCarViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("bus", "line page ask failed: " + error.description());
    if (isReplyTo(address, "bus", "searchSSR")) stationsFailed();
}

// Redraws everything that depends on direction, stations or buses, and can be called at any time:
// without stations it returns at once and the querying state stays on.
void GpsCarViewController::reloadData() {
    if (!m_runPathInfo.isDict()) return;
    showQuerying(false);
    if (m_caloutLable) m_caloutLable->setText("共有" + std::to_string(m_carsGps.count()) + "辆车");

    const Value list = m_runPathInfo[m_flag ? "shangxing" : "xiaxing"];
    // A direction missing from the reply becomes an empty list, so the strip of the other
    // direction does not remain.
    m_runPathOfFlag = list.isArray() ? list : Value::array();

    if (m_runPathInfo["roundRunPath"].description() == "0") bus::showLoopMark(m_changeRound, m_roundImg);
    std::weak_ptr<GpsCarViewController> weak = std::static_pointer_cast<GpsCarViewController>(shared_from_this());
    // The closure fetches the stations when it is called, not now, so after a direction switch it
    // returns the new list. Once the page is gone it returns an empty value.
    bus::animateTerminals(m_startLable, m_endLable, m_startHome, m_endHome, [weak] {
        auto self = weak.lock();
        return self ? self->m_runPathOfFlag : Value();
    });

    if (!m_treeNodeView) return;
    // The strip gets stations, selected station, buses and tip label before show. The overlay
    // methods below read m_carsGps by index, so that list must be up to date before this point.
    m_treeNodeView->setTreeNodeArray(m_runPathOfFlag);
    m_treeNodeView->reloadOverlays();
    m_treeNodeView->setCsid(m_curretnTag);
    m_treeNodeView->setGps(m_carsGps);
    m_treeNodeView->setInfo(m_info);
    m_treeNodeView->show();
}

// Splits after the 34th character: a text of 40 becomes 34, a line break and 6. A text that
// already has a break comes back unchanged, so running it again on its own result adds nothing.
std::string GpsCarViewController::breakTimetable(const std::string& text) {
    if (platform::utf8::length(text) <= kTimetableBreakAfter || text.find('\n') != std::string::npos) return text;
    const std::string head = platform::utf8::characters(text, 0, kTimetableBreakAfter);
    // head.size() is in bytes, which is what substr needs. Using 34 here would cut in the middle
    // of multi-byte text.
    return head + "\n" + text.substr(head.size());
}

// Anything but a dictionary clears the record. The labels then keep their text, and the next
// queryGps asks for the times again.
void GpsCarViewController::setBusTimeInfo(const Value& times) {
    // Our own copy: the timetable's line break is written into it.
    m_busTimeInfo = times.isDict() ? times.copy() : Value();
    reloadBusTimeInfo();
}

void GpsCarViewController::reloadBusTimeInfo() {
    if (!m_busTimeInfo.isDict() || !m_shoumoban) return;
    const char* startKey = m_flag ? "startTime" : "startTime1";
    // With runFlag 1 the start key holds a whole timetable instead of one time, so there is no
    // last bus or interval to show.
    if (m_busTimeInfo.has("runFlag") && m_busTimeInfo["runFlag"].description() == "1") {
        const std::string start = breakTimetable(m_busTimeInfo[startKey].stringValue());
        // The broken text is written back under the same key. The 34 characters are counted
        // without the 发班时间: prefix, which is added only for display.
        m_busTimeInfo.set(startKey, start);
        m_shoumoban->setText("发班时间:" + (start.empty() ? std::string("--") : start));
        m_shoumoban->setLineBreakMode(LineBreakMode::CharWrap);
        if (m_jiange) m_jiange->setHidden(true);
        fitTimetable();
        return;
    }
    m_shoumoban->setText("首末班:" + orDash(m_busTimeInfo[startKey]) + "-" +
                         orDash(m_busTimeInfo[m_flag ? "endTime" : "endTime1"]));
    if (m_jiange) m_jiange->setText("班次间隔:" + orDash(m_busTimeInfo["busInterval"]) + "分钟");
    fitTimetable();
}

// Must run after each change of the times text. It can be repeated freely, because it moves things
// only by the difference from the last run.
void GpsCarViewController::fitTimetable() {
    if (!m_shoumoban || !m_timetable || !isViewLoaded()) return;
    // Every departure is read: the times are as tall as they are drawn. Up to five lines show
    // at once (the strip keeps its room), the rest are dragged into view within them.
    const Rect t = m_timetable->frame();
    const Rect f = m_shoumoban->frame();
    // The label first takes the full width of its scroll view, since the width decides where the
    // text wraps and so the height measured next.
    m_shoumoban->setFrame(Rect(0, 0, t.width(), f.height()));
    fitLabelToText(*m_shoumoban, kTimetableLineHeight);
    const double full = m_shoumoban->frame().height();
    // With a line height of 17.2 five lines make 86. A text 120 high then shows 86 and scrolls
    // through the other 34, while one 40 high shows whole.
    const double shown = std::min(full, std::ceil(TextMetrics::lineHeight(m_shoumoban->font()) * kTimetableLinesShown));
    m_timetable->setFrame(Rect(t.x(), t.y(), t.width(), std::max(kTimetableLineHeight, shown)));
    m_timetable->setContentSize(Size{t.width(), full});
    // A text that fits goes back to the top; an offset left from a longer one would push it out of
    // view.
    if (full <= shown) m_timetable->setContentOffset(Point{0, 0});

    // The count of buses, the two 收藏 buttons and the strip move down as far as the times
    // reach past the band that holds them and the interval; the strip gives up the room.
    const double bandBottom = t.y() + kTimetableBand;
    const double grow = std::max(0.0, m_timetable->frame().maxY() - bandBottom);
    // The frames below already contain the earlier growth, so only the change is applied. With the
    // times at y 100 the band ends at 140: a height of 86 gives a growth of 46 and moves things
    // down 46. Back at height 20 the growth is 0 and by is -46, which lifts them again.
    const double by = grow - m_headerGrowth;
    if (by == 0) return;
    m_headerGrowth = grow;
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_caloutLable, m_queryingLable, m_queryNotice,
                                                                      m_sclinebtn, m_scstationbtn}) {
        if (!v) continue;
        const Rect r = v->frame();
        v->setFrame(Rect(r.x(), r.y() + by, r.width(), r.height()));
    }
    if (m_headerBand) {
        const Rect r = m_headerBand->frame();
        m_headerBand->setFrame(Rect(r.x(), r.y(), r.width(), r.height() + by));
    }
    if (m_treeNodeView) {
        const Rect r = m_treeNodeView->frame();
        // The strip's top moves down by as much as its height shrinks, so its bottom edge stays
        // where it was. The height is held at zero or more.
        m_treeNodeView->setFrame(Rect(r.x(), r.y() + by, r.width(), std::max(0.0, r.height() - by)));
        m_treeNodeView->fitNodesToHeight();
    }
}

// The buses are dropped before the new ask because they belong to the direction just left, and a
// failed answer would otherwise draw them on the other strip.
void GpsCarViewController::changeFlag(const std::shared_ptr<View>&) {
    m_flag = !m_flag;
    m_want = 0;
    m_carsGps = Value();
    queryGps();
}

// One action serves both favourite buttons and tells them apart by sender; any other sender is
// ignored.
void GpsCarViewController::shoucang(const std::shared_ptr<View>& sender) {
    if (!sender) return;
    // Success is told once the store is on disk: a queued save may still fail.
    auto told = [](std::string success, std::string failure) {
        return [success = std::move(success), failure = std::move(failure)](bool written) {
            ToastView::me()->show(written ? success : failure, 3.0);
        };
    };
    if (sender == m_sclinebtn) {
        ScData store;
        auto tell = told("线路收藏成功", "线路收藏失败");
        // A false return is reported here as a failure; otherwise the store calls tell with the
        // outcome of the write.
        if (!store.addLine(m_runPath, tell)) tell(false);
        return;
    }
    if (sender != m_scstationbtn) return;
    // The name given at opening serves until the strip has a selected station. From then on the
    // selected index is looked up in the stations of the direction shown.
    Value name = m_currentname;
    if (m_treeNodeView && m_treeNodeView->curtag() >= 0)
        name = m_runPathOfFlag[size_t(m_treeNodeView->curtag())]["busStationName"];
    if (name.stringValue().empty()) {
        ToastView::me()->show("站点收藏失败", 3.0);
        return;
    }
    ScData store;
    auto tell = told("站点" + name.stringValue() + "收藏成功", "站点收藏失败");
    if (!store.addStation(name, tell)) tell(false);
}

void GpsCarViewController::click(const std::shared_ptr<View>&) { ToastView::me()->show("本平台暂不支持到站提醒。", 3.0); }

void GpsCarViewController::back(const std::shared_ptr<View>&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

int32_t GpsCarViewController::numberOfOverlays() { return int32_t(m_carsGps.count()); }

Value GpsCarViewController::overLaysTagFor(int32_t index) { return m_carsGps[index]["busStationId"]; }

// Only the text "0" gives type 0. A missing outstate, or one that is not text, counts as 1.
int32_t GpsCarViewController::overLaysTypeFor(int32_t index) {
    const Value out = m_carsGps[index]["outstate"];
    return out.isText() && out.text() == "0" ? 0 : 1;
}

std::shared_ptr<View> GpsCarViewController::overlaysViewFor(int32_t index) {
    auto marker = std::make_shared<ImageView>(Rect(0, 0, 27, 12));
    // Goes through overLaysTypeFor so that picture, spoken label and type cannot disagree about a
    // bus.
    const bool standing = overLaysTypeFor(index) == 0;
    marker->setImage(Image::named(standing ? "out_s.jpg" : "in_st.jpg"));
    // "0" is a bus standing in its station (the tip says 车辆已到站), "1" one that has left it
    marker->setAccessibilityLabel(standing ? "进站" : "出站");
    return marker;
}

// The new selection reaches the strip with the next reloadData, which hands m_curretnTag to
// setCsid.
void GpsCarViewController::checkedStation(const Value& stationId) {
    m_curretnTag = stationId;
    queryGps();
}

// The strings are the names the interface file connects by, so their spelling has to match it
// exactly, odd ones included. The cast on back picks the overload that takes a sender, since the
// class also brings in the base class's back.
QY_BINDINGS(GpsCarViewController) {
    return Table()
        .outlet("treeNodeView", &Self::m_treeNodeView)
        .outlet("startLable", &Self::m_startLable)
        .outlet("endLable", &Self::m_endLable)
        .outlet("caloutLable", &Self::m_caloutLable)
        .outlet("queryingLable", &Self::m_queryingLable)
        .outlet("queryNotice", &Self::m_queryNotice)
        .outlet("changeRound", &Self::m_changeRound)
        .outlet("roundImg", &Self::m_roundImg)
        .outlet("shoumoban", &Self::m_shoumoban)
        .outlet("timetable", &Self::m_timetable)
        .outlet("headerBand", &Self::m_headerBand)
        .outlet("jiange", &Self::m_jiange)
        .outlet("info", &Self::m_info)
        .outlet("sclinebtn", &Self::m_sclinebtn)
        .outlet("scstationbtn", &Self::m_scstationbtn)
        .outlet("settingBtn", &Self::m_settingBtn)
        .outlet("containerView", &Self::m_containerView)
        .outlet("textView", &Self::m_textView)
        .action("changeFlag:", &Self::changeFlag)
        .action("shoucang:", &Self::shoucang)
        .action("click:", &Self::click)
        .action("back:", static_cast<void (Self::*)(const std::shared_ptr<platform::View>&)>(&Self::back));
}

QY_REGISTER_VIEW_CONTROLLER(GpsCarViewController)

}  // namespace qy
