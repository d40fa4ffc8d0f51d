/*
 * Turns a position fix into station markers on a map, and a tapped marker into a list of lines.
 * The fix handler stops locating and posts a station request; the reply fills m_stations, and
 * reloadData rebuilds the position tables and marks what the map shows. A marker tap requests
 * lines, whose reply fills m_rpArrays and slides the table down until closeTable sends it back up.
 * Station indexes tie m_stations, both position vectors, m_markerOf and m_markersToAdd together,
 * so a new station list must go through reloadData before the others are used.
 */
#include "bus/NearByViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bus/BusTabBar.h"
#include "bus/GpsCarViewController.h"
#include "bus/LocationService.h"
#include "bus/MapShift.h"
#include "bus/RunPathCells.h"
#include "net/DataAskKey.h"
#include "net/ReplyRoute.h"
#include "net/ServiceResponse.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/Image.h"
#include "platform/kits/MapPinAnnotationView.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "ui/TabBarHelper.h"
#include "ui/FailureTexts.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

namespace {

constexpr const char* kUserViewId = "userLocationAnnotationView";
constexpr const char* kStationViewId = "StationAnnotationView";
constexpr double kSlideSeconds = 0.4;

// The format must take exactly one double. Output is cut at 63 characters; "%.1f" with 1500 gives
// "1500.0".
std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

std::shared_ptr<StationAnnotation> StationAnnotation::initWithTitle(const std::string& title, double longitude,
                                                                    double latitude) {
    auto a = std::make_shared<StationAnnotation>();
    a->m_title = title;
    // The arguments come longitude first, but the coordinate is built latitude first, so the two
    // swap places here.
    a->m_coordinate = bus::mapCoordinateOf({latitude, longitude});
    return a;
}

StationAnnotationView::StationAnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    auto image = Image::named("station_location.png");
    setAnnotationImage(image);
    setCalloutOffset({-5.0, 0});
    // The view takes the picture's size; without a picture the bounds stay as the base class left
    // them.
    if (image) setBounds(Rect(0, 0, image->size().width, image->size().height));
}

NearByViewController::NearByViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("sur.png", "sur_act.png", "周边", 1));
}

// Needs a shared_ptr to own the page already, so it cannot be used from the constructor.
std::shared_ptr<NearByViewController> NearByViewController::self() {
    return std::static_pointer_cast<NearByViewController>(shared_from_this());
}

void NearByViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("周边");
    if (m_mapView) {
        m_mapView->setZoomLevel(16.0);
        m_mapView->setScrollEnabled(true);
        // The delegate is set before locating is switched on below, so the first fix finds a
        // listener. It is weak, so the map does not keep the page alive.
        m_mapView->setDelegate(std::weak_ptr<MapViewDelegate>(std::static_pointer_cast<MapViewDelegate>(self())));
        m_mapView->setShowsUserLocation(true);
    }
    if (m_stepper) {
        m_stepper->setMinimumValue(3);
        m_stepper->setMaximumValue(19);
        // Matches the zoom level given to the map above, so the first step moves from what is
        // shown.
        m_stepper->setValue(16);
    }
    m_mapBundle = MapBundle::findBundle("mapapi.bundle");
    if (m_tableView) {
        auto me = self();
        m_tableView->setDataSource(std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(me)));
        m_tableView->setDelegate(std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(me)));
        const Rect f = m_tableView->frame();
        // Parks the table just above the page: with a height of 300 it spans -300 to 0, its lower
        // edge touching the top. The slide down starts from the same place.
        m_tableView->setFrame(Rect(f.x(), -f.height(), f.width(), f.height()));
    }
}

void NearByViewController::viewWillAppear(bool animated) {
    // The map goes with the page: it hears nothing while another tab is shown.
    BaseTabViewController::viewWillAppear(animated);
    if (!m_mapView) return;
    m_mapView->viewWillAppear();
    m_mapView->setDelegate(std::weak_ptr<MapViewDelegate>(std::static_pointer_cast<MapViewDelegate>(self())));
    placeMarkersInRegion();  // the region may have changed while another tab was shown
}

void NearByViewController::viewWillDisappear(bool animated) {
    BaseTabViewController::viewWillDisappear(animated);
    if (!m_mapView) return;
    m_mapView->viewWillDisappear();
    // With the delegate cleared, region changes go unheard, which is why viewWillAppear places
    // markers again itself.
    m_mapView->setDelegate(std::weak_ptr<MapViewDelegate>());
}

void NearByViewController::viewDidDisappear(bool animated) {
    // Leaving the page by any route closes the lines list and lets go of the selected station, so
    // coming back starts with the bare map. The sender is not used, hence null.
    closeTable(nullptr);
    if (m_tableView) m_tableView->setHidden(false);
    BaseTabViewController::viewDidDisappear(animated);
}

void NearByViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    bus::setTabBarBackShown(tabBar, false);
}

void NearByViewController::location(const std::shared_ptr<View>&) {
    // The fix handler switches locating off after a result or a failure, so switching it on again
    // is what starts another fix.
    if (m_mapView) m_mapView->setShowsUserLocation(true);
}

void NearByViewController::changeLevel(const std::shared_ptr<View>& sender) {
    if (!m_mapView || !m_stepper || sender != m_stepper) return;
    // The stepper's value is cut to a whole level, so 16.9 would give 16.
    m_mapView->setZoomLevel(double(int(m_stepper->value())));
}

void NearByViewController::mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>&,
                                                        const std::shared_ptr<UserLocation>& userLocation) {
    if (!userLocation || !m_mapView) return;
    m_mapView->setShowsUserLocation(false);  // one fix per start
    LocationService::updateUserLocation(userLocation);
    const LocationCoordinate2D p = userLocation->location().coordinate;
    // One annotation serves every fix. It is taken off the map before its coordinate changes and
    // then added again, so the map places it afresh.
    if (m_userAnnotation) {
        m_mapView->removeAnnotation(m_userAnnotation);
    } else {
        m_userAnnotation = std::make_shared<PointAnnotation>();
        m_userAnnotation->setTitle("我的位置");
    }
    m_userAnnotation->setCoordinate(p);
    m_mapView->addAnnotation(m_userAnnotation);
    m_mapView->setCenterCoordinate(p, true);
    // The fix is in the map's shifted coordinates, which suit the marker and the centre. The
    // service works with unshifted positions, so the shift is taken out before asking.
    const LocationCoordinate2D q = bus::unshiftedPosition(p);
    askForStations(q.latitude, q.longitude, kRadius);
}

void NearByViewController::mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>&, const LocationError& error) {
    // Without a position the map would stay empty with no word why.
    Log::debug("bus", "nearby position failed: " + error.message);
    if (m_mapView) m_mapView->setShowsUserLocation(false);
    ToastView::me()->show("定位失败，请稍后再试", kToastSeconds);
}

void NearByViewController::askForStations(double latitude, double longitude, double) {
    auto form = Value::dictionary();
    // Numbers travel as text with fixed decimals: a latitude of 31.23 is sent as "31.230000".
    form.set("latitude", format("%.6f", latitude));
    form.set("longitude", format("%.6f", longitude));
    form.set("lim", format("%.1f", kRadius));
    requests().post(WebServiceAsk::webServiceBaseUrl() + "/bus/getStations", form);
}

void NearByViewController::requestJsonFinished(const Value& json, const std::string& address) {
    // Replies are told apart by the address they answer, and any other address is ignored. The
    // lines test is skipped once the first one matches.
    const bool near = isReplyTo(address, "bus", "getStations");
    const bool lines = !near && isReplyTo(address, "bus", "stationsRPById");
    if (!near && !lines) return;
    auto response = ServiceResponse::initWithJson(json);
    if (!response || response->result().isNull()) {
        failed(lines);
        return;
    }
    if (near) {
        const Value array = response->result()["array"];
        // A non-empty array is needed to replace the stations. An empty answer shows a message and
        // leaves the earlier stations and their markers in place.
        if (array.isArray() && array.count() > 0) {
            m_stations = array;
            reloadData();
        } else {
            ToastView::me()->show("当前范围内没有站点", kToastSeconds);
        }
        return;
    }
    const Value result = response->result();
    // Anything but an array becomes an empty one, so the row count and row lookups can rely on an
    // array. The table still slides down, with no rows, after the message.
    m_rpArrays = result.isArray() ? result : Value::array();
    if (m_rpArrays.count() == 0) ToastView::me()->show("查找路线失败，请稍后再试", kToastSeconds);
    if (!m_tableView) return;
    const Rect f = m_tableView->frame();
    // Puts the table back above the page before unhiding it, as closeTable may have left it
    // hidden. Even a table already open therefore slides in from the top for the new station.
    m_tableView->setFrame(Rect(0, -f.height(), f.width(), f.height()));
    m_tableView->setHidden(false);
    if (auto bar = tabBarController()) {
        auto close = std::dynamic_pointer_cast<Button>(InterfaceFile::firstTopLevelObject("CloseTable").view);
        if (close) {
            // The bar holds the button and the button holds this handler, so a strong pointer here
            // could keep the page alive through the bar.
            std::weak_ptr<NearByViewController> weak = self();
            close->addTarget(std::shared_ptr<void>(), [weak](const std::shared_ptr<Control>& sender) {
                if (auto page = weak.lock()) page->closeTable(sender);
            }, TouchUpInside);
            bar->navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(close));
        }
    }
    auto table = m_tableView;
    View::animate(kSlideSeconds, 0, AnimationCurve::EaseInOut, {}, [table, f] {
        table->setFrame(Rect(0, 0, f.width(), f.height()));
    });
    m_tableView->reloadData();
}

void NearByViewController::requestError(const ServiceError& error, const std::string& address) {
    Log::debug("bus", "nearby ask failed: " + error.message);
    // A failed lines request also releases the selected station; other failures only show the
    // message.
    failed(isReplyTo(address, "bus", "stationsRPById"));
}

void NearByViewController::failed(bool lines) {
    ToastView::me()->show(kServiceFailed, kToastSeconds);
    if (!lines) return;
    // A station stays selected on the map, and a tap on a selected one is no new selection:
    // let it go, so the next tap asks again.
    if (m_annotView && m_mapView) m_mapView->deselectAnnotation(m_annotView->annotation(), false);
    m_annotView.reset();
}

void NearByViewController::reloadData() {
    if (!m_mapView) return;
    std::vector<std::shared_ptr<Annotation>> gone;
    // Markers are pooled rather than dropped, and leave the map before addMarkersToAdd gives them
    // another station. The map's keys are indexes into the previous list and mean nothing for the
    // new one, so all of them go.
    for (auto& [index, marker] : m_markerOf) {
        gone.push_back(marker);
        m_spareAnnotations.push_back(marker);
    }
    m_mapView->removeAnnotations(gone);
    m_markerOf.clear();
    m_markersToAdd.clear();
    m_stationPositions.clear();
    m_stationMapPositions.clear();
    if (!m_stations.isArray()) return;
    const size_t n = m_stations.count();
    m_stationPositions.reserve(n);
    // One position is stored per record, in order, so index i means the same station in m_stations
    // and in both vectors.
    for (const auto& s : m_stations.items())
        m_stationPositions.push_back({s["lat"].doubleValue(), s["lon"].doubleValue()});
    // NaN marks a shift not yet worked out, since zero could be a real coordinate. It has to be
    // tested with isnan, as NaN equals nothing, itself included.
    m_stationMapPositions.assign(n, {std::nan(""), std::nan("")});
    placeMarkersInRegion();
}

LocationCoordinate2D NearByViewController::mapCoordinateOfStation(size_t i) {
    // The index must be below the station count. The reference writes the result back into the
    // table, so later calls for that station skip the shift.
    auto& shown = m_stationMapPositions[i];
    if (std::isnan(shown.latitude)) shown = bus::mapCoordinateOf(m_stationPositions[i]);
    return shown;
}

void NearByViewController::mapViewRegionDidChange(const std::shared_ptr<MapView>&) { placeMarkersInRegion(); }

void NearByViewController::placeMarkersInRegion() {
    if (!m_mapView || m_stationPositions.empty()) return;
    // a marker reaching into the map from beyond its edge still shows
    constexpr double kMarkerMargin = 40;
    const Rect b = m_mapView->bounds();
    // A map 375 points wide gives a region from -40 to 415 across.
    const Rect region(-kMarkerMargin, -kMarkerMargin, b.width() + 2 * kMarkerMargin, b.height() + 2 * kMarkerMargin);
    // Stations are looked at by their own positions first: the map's shift is the same
    // within a few hundred metres, so the region less the shift at its centre, a little
    // wider, holds every station it shows. Only those are shifted and placed exactly.
    const LocationCoordinate2D north = m_mapView->coordinateForPoint({region.minX(), region.minY()});
    const LocationCoordinate2D south = m_mapView->coordinateForPoint({region.maxX(), region.maxY()});
    const LocationCoordinate2D centre = m_mapView->centerCoordinate();
    const LocationCoordinate2D shifted = bus::mapCoordinateOf(centre);
    const double dLat = shifted.latitude - centre.latitude, dLon = shifted.longitude - centre.longitude;
    constexpr double kSlack = 0.001;  // degrees, far more than the shift changes across a region
    // A map position is the station's own plus the shift, so the limits move the opposite way.
    // With a northern edge at 31.240 and a shift of -0.002, maxLat is 31.240 + 0.002 + 0.001 =
    // 31.243.
    const double minLat = south.latitude - dLat - kSlack, maxLat = north.latitude - dLat + kSlack;
    const double minLon = north.longitude - dLon - kSlack, maxLon = south.longitude - dLon + kSlack;

    std::vector<size_t> inRegion;
    for (size_t i = 0; i < m_stationPositions.size(); ++i) {
        const LocationCoordinate2D p = m_stationPositions[i];
        // Written as a negated "inside" test so that a NaN position fails it and is skipped;
        // testing for "outside" would let NaN through.
        if (!(p.latitude >= minLat && p.latitude <= maxLat && p.longitude >= minLon && p.longitude <= maxLon)) continue;
        // The exact test is made in view points, after the cheap one has thinned the list. Indexes
        // are added in rising order, which the binary search below depends on.
        if (region.contains(m_mapView->pointForCoordinate(mapCoordinateOfStation(i)))) inRegion.push_back(i);
    }
    // markers of stations the region left go back to the pool
    std::vector<std::shared_ptr<Annotation>> gone;
    for (auto it = m_markerOf.begin(); it != m_markerOf.end();) {
        if (std::binary_search(inRegion.begin(), inRegion.end(), it->first)) {
            ++it;
            continue;
        }
        gone.push_back(it->second);
        m_spareAnnotations.push_back(it->second);
        // erase returns the next entry, so the iterator moves on by itself here and by ++it for a
        // kept marker.
        it = m_markerOf.erase(it);
    }
    m_mapView->removeAnnotations(gone);
    // The queue is rebuilt from the current region. Stations that already have a marker are left
    // out, so panning does not remove and add them again.
    m_markersToAdd.clear();
    for (size_t i : inRegion)
        if (!m_markerOf.count(i)) m_markersToAdd.push_back(i);
    // Makes parts posted for the previous region stale: one posted under 4 finds 5 and does
    // nothing. Otherwise two chains would drain the same queue and exceed the limit per turn.
    ++m_markersGeneration;
    addMarkersToAdd();
}

void NearByViewController::addMarkersToAdd() {
    if (!m_mapView) return;
    // A crowded region is marked a part at a time, one part per turn of the loop.
    constexpr size_t kMarkersPerTurn = 500;
    size_t added = 0;
    while (!m_markersToAdd.empty() && added < kMarkersPerTurn) {
        const size_t i = m_markersToAdd.front();
        m_markersToAdd.pop_front();
        // Skipped entries do not count towards the part's limit.
        if (m_markerOf.count(i) || i >= m_stationPositions.size()) continue;
        const Value& station = m_stations[i];
        std::shared_ptr<StationAnnotation> marker;
        if (!m_spareAnnotations.empty()) {
            marker = m_spareAnnotations.back();
            m_spareAnnotations.pop_back();
        } else {
            marker = std::make_shared<StationAnnotation>();
        }
        // A pooled marker still carries its former station, so record, title and coordinate are
        // all replaced before the map gets it.
        marker->setAnnotationTag(station);
        marker->setTitle(station["busStationName"].stringValue());
        marker->setCoordinate(mapCoordinateOfStation(i));
        m_markerOf.emplace(i, marker);
        m_mapView->addAnnotation(marker);
        ++added;
    }
    if (m_markersToAdd.empty()) return;
    std::weak_ptr<NearByViewController> weak = self();
    // The page may be gone by the time the loop runs this, so it is held weakly and checked first.
    RunLoop::main().post([weak, generation = m_markersGeneration] {
        auto page = weak.lock();
        if (page && generation == page->m_markersGeneration) page->addMarkersToAdd();
    });
}

std::vector<std::shared_ptr<StationAnnotation>> NearByViewController::stationAnnotations() const {
    std::vector<std::shared_ptr<StationAnnotation>> out;
    out.reserve(m_markerOf.size());
    // The map is sorted by station index, which gives the result its order.
    for (const auto& [index, marker] : m_markerOf) out.push_back(marker);
    return out;
}

std::shared_ptr<AnnotationView> NearByViewController::mapViewViewForAnnotation(const std::shared_ptr<MapView>& mapView,
                                                                               const std::shared_ptr<Annotation>& annotation) {
    if (!mapView || !annotation) return nullptr;
    if (std::dynamic_pointer_cast<PointAnnotation>(annotation) || annotation == m_userAnnotation) {
        auto v = mapView->dequeueReusableAnnotationView(kUserViewId);
        if (v) {
            // A reused view still refers to its former annotation and must be given the new one.
            // Its picture was set when it was made.
            v->setAnnotation(annotation);
            return v;
        }
        auto pin = std::make_shared<PinAnnotationView>(annotation, kUserViewId);
        // Without the bundle or its picture the pin keeps its default look.
        if (m_mapBundle) {
            if (auto image = m_mapBundle->image("images/icon_center_point", "png")) {
                pin->setAnnotationImage(image);
                pin->setFrame(Rect(0, 0, image->size().width, image->size().height));
            }
        }
        return pin;
    }
    if (std::dynamic_pointer_cast<StationAnnotation>(annotation)) {
        auto v = mapView->dequeueReusableAnnotationView(kStationViewId);
        if (v) {
            v->setAnnotation(annotation);
            return v;
        }
        return std::make_shared<StationAnnotationView>(annotation, kStationViewId);
    }
    return nullptr;
}

void NearByViewController::mapViewDidSelectAnnotationView(const std::shared_ptr<MapView>& mapView,
                                                          const std::shared_ptr<AnnotationView>& view) {
    if (!std::dynamic_pointer_cast<StationAnnotationView>(view)) return;
    auto station = std::dynamic_pointer_cast<StationAnnotation>(view->annotation());
    if (!station) return;
    // Kept so that closeTable or failed can deselect this station later.
    m_annotView = view;
    if (mapView) mapView->setCenterCoordinate(station->coordinate(), true);
    // The action and the "/bus" path are what requestJsonFinished and requestError look for in the
    // reply's address.
    auto key = DataAskKey::initWithAction(std::string("stationsRPById"), WebServiceAsk::webServiceBaseUrl() + "/bus");
    if (!key) return;
    key->setParam("id", station->annotationTag()["busStationId"]);
    requests().sendCached(key);
}

// Runs at the end of closeTable's slide.
void NearByViewController::hiddenTable() {
    if (m_tableView) m_tableView->setHidden(true);
}

// Works as well when no list is open: there is then no station to release, and the table slides to
// where it already is.
void NearByViewController::closeTable(const std::shared_ptr<View>&) {
    if (m_annotView && m_mapView) m_mapView->deselectAnnotation(m_annotView->annotation(), true);
    m_annotView.reset();
    if (m_tableView) {
        auto table = m_tableView;
        const Rect f = table->frame();
        std::weak_ptr<NearByViewController> weak = self();
        View::animate(kSlideSeconds, 0, AnimationCurve::EaseInOut, {}, [table, f] {
            table->setFrame(Rect(f.x(), -f.height(), f.width(), f.height()));
        }, [weak](bool finished) {
            // out of sight above the page it would lie under the navigation bar
            if (auto page = weak.lock(); page && finished) page->hiddenTable();
        });
    }
    bus::removeTabBarRightItem(tabBarController());
}

int NearByViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>&, int) {
    return int(m_rpArrays.count());
}

std::shared_ptr<TableViewCell> NearByViewController::tableViewCellForRow(const std::shared_ptr<TableView>& table,
                                                                         const IndexPath& indexPath) {
    auto cell = bus::dequeueOrLoad<RunPathStationCell>(table, "RunPathStationCell");
    // The table gets a plain cell rather than null when the row's layout cannot be loaded.
    if (!cell) return std::make_shared<TableViewCell>();
    cell->setJson(m_rpArrays[size_t(indexPath.row)]);
    return cell;
}

void NearByViewController::tableViewDidSelectRow(const std::shared_ptr<TableView>&, const IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    // A negative row turns into a huge number in the conversion above, so this one test rejects
    // both ends.
    if (row >= m_rpArrays.count()) return;
    const Value record = m_rpArrays[row];
    auto page = GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, true, record["busStationId"],
                                                   record["curName"]);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

QY_BINDINGS(NearByViewController) {
    // An outlet that is not connected leaves its member null, hence the checks before the views
    // are used.
    return Table()
        .outlet("mapView", &Self::m_mapView)
        .outlet("mapContainer", &Self::m_mapContainer)
        .outlet("location", &Self::m_location)
        .outlet("stepper", &Self::m_stepper)
        .outlet("tableView", &Self::m_tableView)
        .action("location:", &Self::location)
        .action("changeLevel:", &Self::changeLevel);
}
QY_REGISTER_VIEW_CONTROLLER(NearByViewController)

}  // namespace qy
