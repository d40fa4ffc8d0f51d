#pragma once
// Where positions come from. There is no positioning hardware here: at run time the
// configured source answers with the position of the `simulatedLocation` setting
// ("24.48,118.09"); tests install a scripted source that answers with the fixes, failures
// and delays they queue.
//
// Main loop only. An answer never arrives inside requestLocation; it comes later, on the
// main loop, unless the ticket was cancelled first.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/kits/Location.h"

namespace platform {

class Timer;

class LocationSource {
public:
    // Exactly one of fix / error is set.
    using Callback = std::function<void(const Location* fix, const LocationError* error)>;
    using AuthorizationCallback = std::function<void(AuthorizationStatus status)>;
    virtual ~LocationSource() = default;

    // What the person allowed the app; starts undecided.
    AuthorizationStatus authorizationStatus() const { return *m_authorization; }
    // Asks the person to allow positions while the app is in use. The answer comes later on
    // the main loop; a status already decided is answered as it stands.
    virtual void requestWhenInUseAuthorization(AuthorizationCallback callback);

    // Asks for one fix; returns a ticket for cancel().
    virtual uint64_t requestLocation(Callback callback) = 0;
    virtual void cancel(uint64_t ticket) = 0;

    // The source map views and location managers use unless given one of their own.
    static std::shared_ptr<LocationSource> shared();
    // None restores the configured source.
    static void setShared(std::shared_ptr<LocationSource> source);

protected:
    // The person's answer to a request (undecided: no answer yet).
    virtual AuthorizationStatus answerToRequest() { return AuthorizationStatus::AuthorizedWhenInUse; }
    virtual double authorizationDelay() const { return 0; }
    // Shared with answers on their way, which may arrive after the source has gone.
    std::shared_ptr<AuthorizationStatus> m_authorization =
        std::make_shared<AuthorizationStatus>(AuthorizationStatus::NotDetermined);
};

// Answers from the `simulatedLocation` setting after a short delay, as a receiver would
// after a moment. A malformed or out-of-range setting is a failure, not a position. The
// person allows positions unless the `locationAuthorization` setting says "denied" or
// "restricted".
class ConfiguredLocationSource : public LocationSource {
public:
    static constexpr const char* kSettingKey = "simulatedLocation";
    static constexpr const char* kDefaultPosition = "24.48,118.09";
    static constexpr const char* kAuthorizationKey = "locationAuthorization";
    ConfiguredLocationSource() = default;
    ~ConfiguredLocationSource() override;

    uint64_t requestLocation(Callback callback) override;
    void cancel(uint64_t ticket) override;

    // "lat,lon" in decimal degrees; none when malformed or out of range.
    static std::optional<LocationCoordinate2D> parse(const std::string& text);
    void setDelay(double seconds) { m_delay = seconds; }

protected:
    AuthorizationStatus answerToRequest() override;
    double authorizationDelay() const override { return m_delay; }

private:
    double m_delay = 0.3;
    uint64_t m_next = 1;
    std::map<uint64_t, std::shared_ptr<Timer>> m_pending;
};

// Tests: each request takes the next scripted outcome. With nothing scripted a request waits
// until a fix or failure is queued.
class ScriptedLocationSource : public LocationSource,
                               public std::enable_shared_from_this<ScriptedLocationSource> {
public:
    uint64_t requestLocation(Callback callback) override;
    void cancel(uint64_t ticket) override;

    // The answer comes `delay` seconds of run-loop time after it is taken by a request.
    void pushFix(LocationCoordinate2D wgs84, double delay = 0, double accuracy = 5);
    void pushFailure(LocationError error, double delay = 0);

    size_t requestCount() const { return m_requests; }

    // The status as if decided earlier, and how the person answers the next request.
    void setAuthorizationStatus(AuthorizationStatus s) { *m_authorization = s; }
    void setAuthorizationAnswer(AuthorizationStatus s) { m_answer = s; }
    size_t authorizationRequestCount() const { return m_authorizationRequests; }
    void requestWhenInUseAuthorization(AuthorizationCallback callback) override;

    size_t pendingCount() const { return m_waiting.size() + m_timers.size(); }

protected:
    AuthorizationStatus answerToRequest() override { return m_answer; }

private:
    struct Outcome {
        std::optional<Location> fix;
        LocationError error;
        double delay = 0;
    };
    void serve();
    void answer(uint64_t ticket, Callback callback, const Outcome& outcome);

    std::deque<Outcome> m_script;
    std::deque<std::pair<uint64_t, Callback>> m_waiting;
    std::map<uint64_t, std::shared_ptr<Timer>> m_timers;
    uint64_t m_next = 1;
    size_t m_requests = 0;
    AuthorizationStatus m_answer = AuthorizationStatus::AuthorizedWhenInUse;
    size_t m_authorizationRequests = 0;
};

}  // namespace platform
