#pragma once
// The platform's location manager over the location source: WGS-84 fixes for pages that
// position without a map (the taxi page). While updating, it asks the source again after
// each answer, every `updateInterval` seconds, until stopped. The source's authorisation
// is the app's: a manager asks for it (while in use only) and tells its delegate when a
// request changed it; updating while denied or restricted fails with Denied.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kits/Location.h"
#include "platform/kits/LocationSource.h"

namespace platform {

class LocationManager;
class Timer;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
};

class LocationManagerUpdateDelegate : public virtual LocationManagerDelegate {
public:
    virtual void didUpdateLocations(const std::shared_ptr<LocationManager>& manager,
                                    const std::vector<Location>& locations) = 0;
};

class LocationManagerFailDelegate : public virtual LocationManagerDelegate {
public:
    virtual void didFailWithError(const std::shared_ptr<LocationManager>& manager, const LocationError& error) = 0;
};

class LocationManagerAuthorizationDelegate : public virtual LocationManagerDelegate {
public:
    virtual void didChangeAuthorizationStatus(const std::shared_ptr<LocationManager>& manager,
                                              AuthorizationStatus status) = 0;
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // The best accuracy the platform offers (metres; negative as the platform's constant).
    static constexpr double kAccuracyBest = -1;

    LocationManager() = default;
    explicit LocationManager(std::shared_ptr<LocationSource> source) : m_source(std::move(source)) {}
    ~LocationManager();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return m_delegate.lock(); }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(double seconds) { m_updateInterval = seconds > 0 ? seconds : 1; }

    AuthorizationStatus authorizationStatus() const { return source()->authorizationStatus(); }
    // Asks the person once; the delegate hears the new status when it changed.
    void requestWhenInUseAuthorization();

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }
    // The last fix delivered, if any.
    const std::optional<Location>& location() const { return m_location; }

private:
    std::shared_ptr<LocationSource> source() const { return m_source ? m_source : LocationSource::shared(); }
    void ask();
    void answered(const Location* fix, const LocationError* error);

    std::shared_ptr<LocationSource> m_source;
    std::shared_ptr<LocationSource> m_asked;  // the source holding m_ticket
    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = kAccuracyBest;
    double m_updateInterval = 5;
    bool m_updating = false;
    uint64_t m_ticket = 0;
    std::shared_ptr<Timer> m_next;
    std::optional<Location> m_location;
};

}  // namespace platform
