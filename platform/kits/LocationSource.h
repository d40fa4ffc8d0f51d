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
    virtual ~LocationSource() = default;

    // Asks for one fix; returns a ticket for cancel().
    virtual uint64_t requestLocation(Callback callback) = 0;
    virtual void cancel(uint64_t ticket) = 0;

    // The source map views and location managers use unless given one of their own.
    static std::shared_ptr<LocationSource> shared();
    // None restores the configured source.
    static void setShared(std::shared_ptr<LocationSource> source);
};

// Answers from the `simulatedLocation` setting after a short delay, as a receiver would
// after a moment. A malformed or out-of-range setting is a failure, not a position.
class ConfiguredLocationSource : public LocationSource {
public:
    static constexpr const char* kSettingKey = "simulatedLocation";
    static constexpr const char* kDefaultPosition = "24.48,118.09";
    ConfiguredLocationSource() = default;
    ~ConfiguredLocationSource() override;

    uint64_t requestLocation(Callback callback) override;
    void cancel(uint64_t ticket) override;

    // "lat,lon" in decimal degrees; none when malformed or out of range.
    static std::optional<LocationCoordinate2D> parse(const std::string& text);
    void setDelay(double seconds) { m_delay = seconds; }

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
    size_t pendingCount() const { return m_waiting.size() + m_timers.size(); }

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
};

}  // namespace platform
