#pragma once
// A map view's delegate. Every callback is optional: each is its own one-method interface and
// the map view asks with dynamic_cast. All are called on the main loop. The map view argument
// may be none (a caller relaying a fix it did not get from a map view of its own).

#include <memory>

#include "platform/kits/Location.h"

namespace platform {

class MapView;
class UserLocation;
class Annotation;
class AnnotationView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
};

class MapViewWillStartLocatingUserDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewWillStartLocatingUser(const std::shared_ptr<MapView>& mapView) = 0;
};

class MapViewDidStopLocatingUserDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewDidStopLocatingUser(const std::shared_ptr<MapView>& mapView) = 0;
};

class MapViewDidUpdateUserLocationDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>& mapView,
                                              const std::shared_ptr<UserLocation>& userLocation) = 0;
};

class MapViewDidFailToLocateUserDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>& mapView,
                                                     const LocationError& error) = 0;
};

// None: the kit's own pin.
class MapViewViewForAnnotationDelegate : public virtual MapViewDelegate {
public:
    virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(const std::shared_ptr<MapView>& mapView,
                                                                     const std::shared_ptr<Annotation>& annotation) = 0;
};

// The centre, the zoom or the size changed: what the map shows is another region. Told once
// for the changes of one turn of the loop, after them.
class MapViewRegionDidChangeDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewRegionDidChange(const std::shared_ptr<MapView>& mapView) = 0;
};

class MapViewDidSelectAnnotationViewDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewDidSelectAnnotationView(const std::shared_ptr<MapView>& mapView,
                                                const std::shared_ptr<AnnotationView>& view) = 0;
};

class MapViewDidDeselectAnnotationViewDelegate : public virtual MapViewDelegate {
public:
    virtual void mapViewDidDeselectAnnotationView(const std::shared_ptr<MapView>& mapView,
                                                  const std::shared_ptr<AnnotationView>& view) = 0;
};

}  // namespace platform
