#pragma once
// One position of the user, in the map's coordinate system, without showing a map: a map
// view that is never displayed locates until its first fix, and every caller that waited
// meanwhile is answered in the order it asked. A fix not older than 10 seconds (run-loop
// clock) is handed out again at once; the nearby map stores its own fixes here too.
//
// Callers implement the map kit's own callbacks: the fix and the failure are required, the
// start and stop of locating optional. The waiting list keeps each caller alive until it is
// answered. Main loop only.

#include <memory>
#include <vector>

#include "platform/kits/Location.h"
#include "platform/kits/MapView.h"
#include "platform/kits/MapViewDelegate.h"

namespace platform {
class Timer;
}

namespace qy {

class LocationServiceDelegate : public virtual platform::MapViewDidUpdateUserLocationDelegate,
                                public virtual platform::MapViewDidFailToLocateUserDelegate {};

class LocationService : public platform::MapViewWillStartLocatingUserDelegate,
                        public platform::MapViewDidStopLocatingUserDelegate,
                        public platform::MapViewDidUpdateUserLocationDelegate,
                        public platform::MapViewDidFailToLocateUserDelegate {
public:
    static constexpr double kReuseSeconds = 10.0;
    // A kit that never answers must not keep callers waiting for ever.
    static constexpr double kTimeoutSeconds = 20.0;

    // Asks for one position for the caller (none: a locating run whose fix is only stored).
    static void location(const std::shared_ptr<LocationServiceDelegate>& caller);
    static std::shared_ptr<platform::MapView> getDefaultMapView();
    // Stores a fix and the moment it came.
    static void updateUserLocation(const std::shared_ptr<platform::UserLocation>& userLocation);
    static void response2Delegate();
    static void response2DelegateError(const platform::LocationError& error);
    // Does nothing: a waiting caller stays until it is answered.
    static void deposeDelegate(const std::shared_ptr<LocationServiceDelegate>& caller);

    // Launch forgets any fix of an earlier run.
    static void clearLastFix();
    static std::shared_ptr<platform::UserLocation> lastFix();
    static bool isLocating();
    static size_t waitingCount();
    // Tests: forgets everything, the hidden map view included.
    static void reset();

    void mapViewWillStartLocatingUser(const std::shared_ptr<platform::MapView>& mapView) override;
    void mapViewDidStopLocatingUser(const std::shared_ptr<platform::MapView>& mapView) override;
    void mapViewDidUpdateUserLocation(const std::shared_ptr<platform::MapView>& mapView,
                                      const std::shared_ptr<platform::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(const std::shared_ptr<platform::MapView>& mapView,
                                             const platform::LocationError& error) override;

private:
    static std::shared_ptr<LocationService> instance();
    static void stopShowing();
};

}  // namespace qy
