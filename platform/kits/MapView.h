#pragma once
// A map view of the map kit. It shows its annotations as marker views placed by a Web
// Mercator projection around its centre at its zoom level (the map tiles themselves are not
// drawn here: a plain background stands for them), and it locates the user through a
// LocationSource while showsUserLocation is on.
//
// Locating: switching showsUserLocation on asks the source for a fix; the delegate hears
// mapViewWillStartLocatingUser, then mapViewDidUpdateUserLocation (the fix converted into the
// map's coordinate system) or mapViewDidFailToLocateUserWithError. While still on after an
// answer, the view asks again after `locatingInterval` seconds. Switching it off stops
// locating and tells mapViewDidStopLocatingUser. Every callback comes from the main loop,
// never from inside the call that switched locating on or off, and a callback is dropped
// when the delegate is gone or was replaced in the meantime.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/kits/Location.h"
#include "platform/kits/LocationSource.h"
#include "platform/kits/MapAnnotation.h"
#include "platform/kits/MapAnnotationView.h"
#include "platform/kits/MapUserLocation.h"
#include "platform/kits/MapViewDelegate.h"
#include "platform/view/View.h"

namespace platform {

class Timer;

class MapView : public View {
public:
    MapView();
    explicit MapView(Rect frame);
    ~MapView() override;
    std::string className() const override { return "MapView"; }

    void setDelegate(std::weak_ptr<MapViewDelegate> delegate);
    std::shared_ptr<MapViewDelegate> delegate() const { return m_delegate.lock(); }
    // Tests: another position source for this view (none: the shared one).
    void setLocationSource(std::shared_ptr<LocationSource> source) { m_source = std::move(source); }

    // Zoom level 3 (country) to 19 (street); other values are clamped.
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double level);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    bool isZoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool on) { m_zoomEnabled = on; }

    LocationCoordinate2D centerCoordinate() const { return m_center; }
    // Animated or not, the model value changes at once (no tiles to scroll here).
    void setCenterCoordinate(LocationCoordinate2D c, bool animated = false);

    // User location.
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool on);
    bool isLocating() const { return m_locating; }
    // The last fix this view reported (none before the first).
    std::shared_ptr<UserLocation> userLocation() const { return m_userLocation; }
    double locatingInterval() const { return m_locatingInterval; }
    void setLocatingInterval(double seconds) { m_locatingInterval = seconds > 0 ? seconds : 1; }

    // Annotations, in the order added. Adding one already on the map does nothing.
    const std::vector<std::shared_ptr<Annotation>>& annotations() const { return m_annotations; }
    void addAnnotation(const std::shared_ptr<Annotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // The marker view showing an annotation now (none when it is not on the map).
    std::shared_ptr<AnnotationView> viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const;
    // A marker view of that identifier whose annotation left the map, or none.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);
    size_t reusableCount(const std::string& identifier) const;

    // Selection (one at a time). A tap on a marker selects it and tells the delegate.
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;
    void annotationViewTapped(const std::shared_ptr<AnnotationView>& view);

    // The page tells the map when it comes and goes.
    void viewWillAppear();
    void viewWillDisappear();
    bool isAppearing() const { return m_appearing; }

    // Where a coordinate falls in this view's bounds (Web Mercator at the zoom level).
    Point pointForCoordinate(LocationCoordinate2D c) const;
    // The coordinate shown at a point of the bounds (the inverse of pointForCoordinate).
    LocationCoordinate2D coordinateForPoint(Point p) const;

    void layoutSubviews() override;
    std::string dumpText() const override;

private:
    struct Placed {
        std::shared_ptr<Annotation> annotation;
        std::shared_ptr<AnnotationView> view;
    };
    std::shared_ptr<MapView> self();
    std::shared_ptr<LocationSource> source() const { return m_source ? m_source : LocationSource::shared(); }
    void startLocating();
    void stopLocating();
    void locationAnswered(uint64_t generation, const Location* fix, const LocationError* error);
    std::shared_ptr<AnnotationView> makeView(const std::shared_ptr<Annotation>& annotation);
    void place(const Placed& p) const;
    void select(const std::shared_ptr<AnnotationView>& view, bool notify);
    void deselectCurrent(bool notify);
    // Runs f on the main loop later, when the delegate is still the one set now.
    template <class D, class F>
    void tell(F f);

    std::weak_ptr<MapViewDelegate> m_delegate;
    std::shared_ptr<LocationSource> m_source;
    double m_zoomLevel = 12;
    bool m_scrollEnabled = true;
    bool m_zoomEnabled = true;
    LocationCoordinate2D m_center{24.48, 118.09};
    bool m_showsUserLocation = false;
    bool m_locating = false;
    std::shared_ptr<LocationSource> m_asked;
    uint64_t m_ticket = 0;
    uint64_t m_generation = 0;  // bumps on every stop, so a late answer of an old run is dropped
    std::shared_ptr<Timer> m_again;
    double m_locatingInterval = 5;
    std::shared_ptr<UserLocation> m_userLocation;
    std::vector<std::shared_ptr<Annotation>> m_annotations;
    std::unordered_set<const Annotation*> m_onMap;  // m_annotations, to find one at once
    std::vector<Placed> m_placed;
    std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> m_reuse;
    std::weak_ptr<AnnotationView> m_selected;
    bool m_appearing = false;
    // The region last laid out, and whether its change is yet to be told.
    LocationCoordinate2D m_laidCenter{0, 0};
    double m_laidZoom = 0;
    Size m_laidSize;
    bool m_regionTellPending = false;
};

}  // namespace platform
