/*
 * Keeps marker views in step with a list of annotations, projects them around the centre, and runs
 * a repeating locate cycle. An added annotation gets a view from the delegate, the reuse queue or
 * a new pin; removal sends views with an identifier back to the queue. Centre and zoom changes lay
 * out at once, which places the markers and queues one region notice. Locating alternates between
 * a request (m_ticket, m_asked) and a wait (m_again), with m_generation telling the runs apart.
 * Callbacks hold the view weakly, so none of them keeps it alive.
 */
#include "platform/kits/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unordered_set>

#include "platform/core/RunLoop.h"
#include "platform/kits/MapCoordinateConversion.h"
#include "platform/kits/MapPinAnnotationView.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Screen.h"

namespace platform {

namespace {
// Interface files name the map view by its class.
[[maybe_unused]] const bool registered = ClassRegistry::shared().registerView(
    "MapView", [] { return std::static_pointer_cast<View>(std::make_shared<MapView>()); });

constexpr double kMinZoom = 3, kMaxZoom = 19;
}  // namespace

MapView::MapView() { setBackgroundColor(Color::rgb255(236, 233, 225)); }

MapView::MapView(Rect frame) : View(frame) { setBackgroundColor(Color::rgb255(236, 233, 225)); }

MapView::~MapView() {
    // The callbacks would find the view gone anyway; cancelling spares the source and the timer
    // the work.
    if (m_ticket && m_asked) m_asked->cancel(m_ticket);
    if (m_again) m_again->invalidate();
}

// Null while no shared_ptr owns the view, as during construction and destruction.
std::shared_ptr<MapView> MapView::self() { return std::static_pointer_cast<MapView>(weak_from_this().lock()); }

void MapView::setDelegate(std::weak_ptr<MapViewDelegate> delegate) { m_delegate = std::move(delegate); }

void MapView::setZoomLevel(double level) {
    // clamp would let NaN through, and every marker position would then be NaN. Infinity is
    // ignored as well, not clamped.
    if (!std::isfinite(level)) return;
    m_zoomLevel = std::clamp(level, kMinZoom, kMaxZoom);
    // Laying out now means marker positions are current when the setter returns.
    setNeedsLayout();
    layoutIfNeeded();
}

void MapView::setCenterCoordinate(LocationCoordinate2D c, bool /*animated*/) {
    if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude)) return;
    m_center = c;
    setNeedsLayout();
    layoutIfNeeded();
}

// --- locating ---

template <class D, class F>
void MapView::tell(F f) {
    // With no delegate both locks give null and would compare equal, so the posted code tests for
    // null before comparing. A delegate that does not implement D is passed over.
    std::weak_ptr<MapViewDelegate> expected = m_delegate;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, expected, f] {
        auto view = std::static_pointer_cast<MapView>(weak.lock());
        if (!view) return;
        auto now = view->delegate();
        if (!now || now != expected.lock()) return;
        if (auto d = std::dynamic_pointer_cast<D>(now)) f(view, d);
    });
}

void MapView::setShowsUserLocation(bool on) {
    if (on == m_showsUserLocation) return;
    m_showsUserLocation = on;
    if (on)
        startLocating();
    else
        stopLocating();
}

void MapView::startLocating() {
    m_locating = true;
    // Queued before the source is asked, so this notice is ahead of anything the request itself
    // queues.
    tell<MapViewWillStartLocatingUserDelegate>(
        [](const std::shared_ptr<MapView>& v, const std::shared_ptr<MapViewWillStartLocatingUserDelegate>& d) {
            d->mapViewWillStartLocatingUser(v);
        });
    // Remembers which source was asked, so that a cancel reaches it even after setLocationSource
    // has put in another.
    m_asked = source();
    uint64_t generation = m_generation;
    std::weak_ptr<View> weak = weak_from_this();
    m_ticket = m_asked->requestLocation([weak, generation](const Location* fix, const LocationError* error) {
        if (auto v = std::static_pointer_cast<MapView>(weak.lock())) v->locationAnswered(generation, fix, error);
    });
}

void MapView::stopLocating() {
    // The first run carries generation 0; stopping makes it 1, and an answer still carrying 0 no
    // longer matches.
    ++m_generation;
    if (m_ticket && m_asked) m_asked->cancel(m_ticket);
    m_ticket = 0;
    m_asked.reset();
    if (m_again) m_again->invalidate();
    m_again.reset();
    if (!m_locating) return;
    m_locating = false;
    tell<MapViewDidStopLocatingUserDelegate>(
        [](const std::shared_ptr<MapView>& v, const std::shared_ptr<MapViewDidStopLocatingUserDelegate>& d) {
            d->mapViewDidStopLocatingUser(v);
        });
}

// Handles one answer and then arranges the next request. The delegate is called directly here and
// may switch locating off, or off and on, inside its callback; that changes the generation, so the
// tests are repeated afterwards and the old run does not schedule a second cycle beside the new
// one.
void MapView::locationAnswered(uint64_t generation, const Location* fix, const LocationError* error) {
    if (generation != m_generation || !m_showsUserLocation) return;
    // The request is finished, so its ticket goes before the delegate is called: a stop from the
    // callback then has nothing to cancel, and a ticket seen afterwards belongs to a newer
    // request.
    m_ticket = 0;
    m_asked.reset();
    // These strong references keep the view and the delegate alive through the callbacks.
    auto me = self();
    auto d = delegate();
    if (fix) {
        // The source's fix stays as it is; a copy gets the shifted coordinate and keeps the other
        // fields.
        Location onMap = *fix;
        onMap.coordinate = decodeMapCoordinate(convertWgs84ToMapCoordinate(fix->coordinate));
        m_userLocation = std::make_shared<UserLocation>(onMap);
        if (auto u = std::dynamic_pointer_cast<MapViewDidUpdateUserLocationDelegate>(d))
            u->mapViewDidUpdateUserLocation(me, m_userLocation);
    } else if (error) {
        if (auto f = std::dynamic_pointer_cast<MapViewDidFailToLocateUserDelegate>(d))
            f->mapViewDidFailToLocateUserWithError(me, *error);
    }
    // still on after the delegate had its say: keep following the user
    if (generation != m_generation || !m_showsUserLocation || m_ticket || m_again) return;
    std::weak_ptr<View> weak = weak_from_this();
    // The interval is read when the wait begins, so a new value applies from the next wait.
    m_again = RunLoop::main().after(m_locatingInterval, [weak, generation] {
        auto v = std::static_pointer_cast<MapView>(weak.lock());
        if (!v || generation != v->m_generation) return;
        // Cleared before asking, because locationAnswered takes a set m_again as a wait already
        // running and would schedule no more.
        v->m_again.reset();
        // Looked up afresh, so a source set during the wait is used from here on.
        v->m_asked = v->source();
        v->m_ticket = v->m_asked->requestLocation([weak, generation](const Location* f, const LocationError* e) {
            if (auto mv = std::static_pointer_cast<MapView>(weak.lock())) mv->locationAnswered(generation, f, e);
        });
    });
}

// --- annotations ---

std::shared_ptr<AnnotationView> MapView::makeView(const std::shared_ptr<Annotation>& annotation) {
    // The delegate has first say; when it gives no view, a queued default pin is used before a new
    // one is made.
    std::shared_ptr<AnnotationView> view;
    if (auto d = std::dynamic_pointer_cast<MapViewViewForAnnotationDelegate>(delegate()))
        view = d->mapViewViewForAnnotation(self(), annotation);
    if (!view) {
        view = dequeueReusableAnnotationView("MapKitDefaultPin");
        if (view)
            view->setAnnotation(annotation);
        else
            view = std::make_shared<PinAnnotationView>(annotation, "MapKitDefaultPin");
    }
    // Selection identifies a marker by its view's annotation, so a view returned without one gets
    // it here.
    if (!view->annotation()) view->setAnnotation(annotation);
    return view;
}

void MapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) {
    if (!annotation) return;
    // Duplicates are told by object, not by value: two annotations at the same coordinate both go
    // on the map.
    if (!m_onMap.insert(annotation.get()).second) return;
    // Listed before makeView calls the delegate, so the callback already sees it in annotations()
    // and adding it again there does nothing.
    m_annotations.push_back(annotation);
    Placed p{annotation, makeView(annotation)};
    // a view handed out again while still on the map moves to its new annotation
    if (p.view->superview().get() == this) {
        // Dropping the old record keeps one record for each view. The earlier annotation stays
        // listed but has no view from then on.
        for (auto it = m_placed.begin(); it != m_placed.end(); ++it) {
            if (it->view == p.view) {
                m_placed.erase(it);
                break;
            }
        }
    }
    addSubview(p.view);
    // Placed right away instead of waiting for the next layout.
    place(p);
    m_placed.push_back(p);
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) { removeAnnotations({annotation}); }

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    // one pass over the map's lists whatever the number taken off
    std::unordered_set<const Annotation*> gone;
    // The erase succeeds once per annotation, which filters out strangers and repeats in the
    // argument.
    for (const auto& a : annotations)
        if (a && m_onMap.erase(a.get())) gone.insert(a.get());
    if (gone.empty()) return;
    m_annotations.erase(std::remove_if(m_annotations.begin(), m_annotations.end(),
                                       [&](const std::shared_ptr<Annotation>& a) { return gone.count(a.get()) > 0; }),
                        m_annotations.end());
    // Views are gathered first and detached after both lists are up to date, so nothing called on
    // them meets a half-edited list.
    std::vector<std::shared_ptr<AnnotationView>> views;
    m_placed.erase(std::remove_if(m_placed.begin(), m_placed.end(),
                                  [&](const Placed& p) {
                                      if (!gone.count(p.annotation.get())) return false;
                                      views.push_back(p.view);
                                      return true;
                                  }),
                   m_placed.end());
    for (auto& view : views) {
        // Removal ends the selection without telling the delegate.
        if (m_selected.lock() == view) m_selected.reset();
        view->setSelected(false);
        view->removeFromSuperview();
        // A view with an empty identifier could not be told apart in the queue, so the map just
        // lets go of it.
        if (!view->reuseIdentifier().empty()) m_reuse[view->reuseIdentifier()].push_back(view);
    }
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const {
    for (auto& p : m_placed)
        if (p.annotation == annotation) return p.view;
    return nullptr;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier) {
    auto it = m_reuse.find(identifier);
    if (it == m_reuse.end() || it->second.empty()) return nullptr;
    // The view queued last is handed out first, and it is reset before the caller gets it.
    auto view = it->second.back();
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

size_t MapView::reusableCount(const std::string& identifier) const {
    auto it = m_reuse.find(identifier);
    return it == m_reuse.end() ? 0 : it->second.size();
}

// --- selection ---

void MapView::select(const std::shared_ptr<AnnotationView>& view, bool notify) {
    // A null view, as for an annotation that is not on the map, leaves the present selection
    // standing.
    if (!view || m_selected.lock() == view) return;
    // The old marker is deselected and reported before the new one is set, so the delegate hears
    // the two in that order.
    deselectCurrent(notify);
    m_selected = view;
    view->setSelected(true);
    if (!notify) return;
    if (auto d = std::dynamic_pointer_cast<MapViewDidSelectAnnotationViewDelegate>(delegate()))
        d->mapViewDidSelectAnnotationView(self(), view);
}

void MapView::deselectCurrent(bool notify) {
    auto current = m_selected.lock();
    // Cleared before the delegate is told, so selectedAnnotations() is already empty inside that
    // callback.
    m_selected.reset();
    if (!current) return;
    current->setSelected(false);
    if (!notify) return;
    if (auto d = std::dynamic_pointer_cast<MapViewDidDeselectAnnotationViewDelegate>(delegate()))
        d->mapViewDidDeselectAnnotationView(self(), current);
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
    select(viewForAnnotation(annotation), true);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool /*animated*/) {
    auto current = m_selected.lock();
    // Asking to deselect an annotation other than the selected one changes nothing.
    if (current && current->annotation() == annotation) deselectCurrent(true);
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
    if (auto v = m_selected.lock()) return {v->annotation()};
    return {};
}

void MapView::annotationViewTapped(const std::shared_ptr<AnnotationView>& view) {
    // A tap may arrive for a marker that has since left the map; it must not become the selection.
    if (!view || view->superview().get() != this) return;
    select(view, true);
}

// --- appearance ---

void MapView::viewWillAppear() { m_appearing = true; }

void MapView::viewWillDisappear() { m_appearing = false; }

// --- projection ---

Point MapView::pointForCoordinate(LocationCoordinate2D c) const {
    // 256-point world at zoom 0, doubling per level
    double worldSize = 256.0 * std::pow(2.0, m_zoomLevel);
    auto project = [worldSize](LocationCoordinate2D p) {
        // The projection runs to infinity at the poles; this limit makes the world square, with y
        // from 0 in the north to worldSize in the south.
        double lat = std::clamp(p.latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
        // At zoom 3 the world is 2048 points wide, so longitude 90 gives 270 / 360 * 2048 = 1536.
        double x = (p.longitude + 180.0) / 360.0 * worldSize;
        double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * worldSize;
        return Point{x, y};
    };
    // Only the distance from the centre counts, so m_center falls in the middle of the bounds. At
    // zoom 12 a hundredth of a degree of longitude is about 29 points.
    Point centre = project(m_center), at = project(c);
    Rect b = bounds();
    return {b.width() / 2 + (at.x - centre.x), b.height() / 2 + (at.y - centre.y)};
}

void MapView::place(const Placed& p) const {
    Point at = pointForCoordinate(p.annotation->coordinate());
    Point off = p.view->centerOffset();
    // The marker's corner on a whole device pixel, as the platform sets its markers: its
    // picture is then copied as it is rather than resampled (a crowded map draws thousands).
    const double scale = std::max(1.0, Screen::main().scale());
    const Size size = p.view->bounds().size;
    // The corner is rounded, not the centre. At scale 2, a 16-point-wide marker meant for x 100.3
    // has its corner at 92.3, which rounds to 92.5, so its centre becomes 100.5.
    auto onPixel = [scale](double v) { return std::round(v * scale) / scale; };
    p.view->setCenter({onPixel(at.x + off.x - size.width / 2) + size.width / 2,
                       onPixel(at.y + off.y - size.height / 2) + size.height / 2});
}

LocationCoordinate2D MapView::coordinateForPoint(Point p) const {
    const double worldSize = 256.0 * std::pow(2.0, m_zoomLevel);
    const Rect b = bounds();
    // back from the view to the world, then out of the projection
    const double x = p.x - b.width() / 2, y = p.y - b.height() / 2;
    // The centre is limited as in pointForCoordinate; with different limits the two would stop
    // being inverses.
    const double lat = std::clamp(m_center.latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
    const double worldX = (m_center.longitude + 180.0) / 360.0 * worldSize + x;
    const double worldY = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * worldSize + y;
    // Not wrapped: a point beyond the world's edge gives a longitude outside -180 to 180.
    const double longitude = worldX / worldSize * 360.0 - 180.0;
    // Undoes the logarithm of the projection; worldY at half of worldSize gives latitude 0.
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * worldY / worldSize))) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

void MapView::layoutSubviews() {
    // Done even when the region is unchanged, since an annotation's coordinate or a marker's size
    // may have changed.
    for (auto& p : m_placed) place(p);
    const Size size = bounds().size;
    // m_laidZoom starts at 0, below the smallest zoom, so the first layout always counts as a
    // change.
    if (m_center.latitude == m_laidCenter.latitude && m_center.longitude == m_laidCenter.longitude &&
        m_zoomLevel == m_laidZoom && size == m_laidSize)
        return;
    m_laidCenter = m_center;
    m_laidZoom = m_zoomLevel;
    m_laidSize = size;
    if (m_regionTellPending) return;
    // Several changes before the loop turns share one notice, and the delegate then reads the
    // latest region.
    m_regionTellPending = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto view = std::static_pointer_cast<MapView>(weak.lock());
        if (!view) return;
        // Reset before the delegate is called, so a region change made inside the callback queues
        // a notice of its own.
        view->m_regionTellPending = false;
        if (auto d = std::dynamic_pointer_cast<MapViewRegionDidChangeDelegate>(view->delegate()))
            d->mapViewRegionDidChange(view);
    });
}

std::string MapView::dumpText() const {
    char buf[160];
    // A new view gives "map centre 24.48000,118.09000 zoom 12".
    std::snprintf(buf, sizeof buf, "map centre %.5f,%.5f zoom %g%s", m_center.latitude, m_center.longitude, m_zoomLevel,
                  m_showsUserLocation ? " locating" : "");
    return buf;
}

}  // namespace platform
