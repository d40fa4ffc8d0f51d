/*
 * Supplies position fixes and authorization answers through run-loop timers, so callbacks run
 * after the request has returned. The configured source reads its setting when the timer fires and
 * parses it; the scripted source pairs queued requests with queued outcomes in serve() and
 * delivers them in answer(). Both key their fix timers by ticket, which is how cancel() finds the
 * one to invalidate. The authorization status sits behind a shared pointer, so an answer on its
 * way can still be written after the source is destroyed.
 */
#include "platform/kits/LocationSource.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

namespace platform {

namespace {
std::shared_ptr<LocationSource>& installed() {
    static std::shared_ptr<LocationSource> source;
    return source;
}
}  // namespace

std::shared_ptr<LocationSource> LocationSource::shared() {
    auto& s = installed();
    // After setShared(nullptr) the next call builds a fresh source here, with authorization
    // undecided again.
    if (!s) s = std::make_shared<ConfiguredLocationSource>();
    return s;
}

void LocationSource::setShared(std::shared_ptr<LocationSource> source) { installed() = std::move(source); }

void LocationSource::requestWhenInUseAuthorization(AuthorizationCallback callback) {
    const bool undecided = *m_authorization == AuthorizationStatus::NotDetermined;
    const AuthorizationStatus answer = undecided ? answerToRequest() : *m_authorization;
    RunLoop::main().after(undecided ? authorizationDelay() : 0,
                          [status = m_authorization, undecided, answer, callback = std::move(callback)] {
                              // the first answer decides; a second request asked meanwhile hears it
                              if (undecided && *status == AuthorizationStatus::NotDetermined) *status = answer;
                              // Passes the stored status, not the captured answer: if two requests
                              // made while undecided captured allowed and then denied, and fire in
                              // that order, both hear allowed.
                              if (callback) callback(*status);
                          });
}

AuthorizationStatus ConfiguredLocationSource::answerToRequest() {
    const std::string answer = Settings::shared().get(kAuthorizationKey).stringValue();
    if (answer == "denied") return AuthorizationStatus::Denied;
    if (answer == "restricted") return AuthorizationStatus::Restricted;
    return AuthorizationStatus::AuthorizedWhenInUse;
}

void ScriptedLocationSource::requestWhenInUseAuthorization(AuthorizationCallback callback) {
    ++m_authorizationRequests;
    LocationSource::requestWhenInUseAuthorization(std::move(callback));
}

// --- configured ---

std::optional<LocationCoordinate2D> ConfiguredLocationSource::parse(const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<double> {
        const char* begin = s.c_str();
        while (*begin == ' ') ++begin;
        // Without this check a blank part would read as 0, since strtod converts nothing and
        // leaves end at the terminator: ",118.09" would become latitude 0.
        if (!*begin) return std::nullopt;
        char* end = nullptr;
        double v = std::strtod(begin, &end);
        while (end && *end == ' ') ++end;
        // Text left after the number fails, so "24.48,118.09,5" is refused at the second comma.
        // strtod also accepts "nan", which would slip through the range comparisons in parse()
        // because they are false for it.
        if (!end || *end || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    auto lat = number(text.substr(0, comma));
    auto lon = number(text.substr(comma + 1));
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    return LocationCoordinate2D{*lat, *lon};
}

uint64_t ConfiguredLocationSource::requestLocation(Callback callback) {
    uint64_t ticket = m_next++;
    auto timer = RunLoop::main().after(m_delay, [this, ticket, callback = std::move(callback)] {
        m_pending.erase(ticket);
        Value v = Settings::shared().get(kSettingKey);
        std::string text = v.isNull() ? std::string(kDefaultPosition) : v.stringValue();
        if (auto c = parse(text)) {
            Location fix;
            fix.coordinate = *c;
            fix.horizontalAccuracy = 5;
            fix.timestamp = RunLoop::main().now();
            callback(&fix, nullptr);
        } else {
            LocationError e{LocationError::LocationUnknown, "no usable position in the simulatedLocation setting"};
            callback(nullptr, &e);
        }
    });
    m_pending[ticket] = timer;
    return ticket;
}

ConfiguredLocationSource::~ConfiguredLocationSource() {
    // The timer callbacks capture a bare this, so one firing after destruction would touch a dead
    // source.
    for (auto& [ticket, timer] : m_pending) timer->invalidate();
}

void ConfiguredLocationSource::cancel(uint64_t ticket) {
    auto it = m_pending.find(ticket);
    if (it == m_pending.end()) return;
    it->second->invalidate();
    m_pending.erase(it);
}

// --- scripted ---

uint64_t ScriptedLocationSource::requestLocation(Callback callback) {
    ++m_requests;
    uint64_t ticket = m_next++;
    m_waiting.emplace_back(ticket, std::move(callback));
    serve();
    return ticket;
}

void ScriptedLocationSource::cancel(uint64_t ticket) {
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->first == ticket) {
            m_waiting.erase(it);
            return;
        }
    }
    // A ticket no longer waiting has already taken its outcome; cancelling it here discards that
    // outcome rather than returning it to the script.
    auto t = m_timers.find(ticket);
    if (t != m_timers.end()) {
        t->second->invalidate();
        m_timers.erase(t);
    }
}

void ScriptedLocationSource::pushFix(LocationCoordinate2D wgs84, double delay, double accuracy) {
    Outcome o;
    // The zero timestamp is a placeholder; answer() puts in the time of delivery.
    o.fix = Location{wgs84, accuracy, 0};
    o.delay = delay;
    m_script.push_back(o);
    serve();
}

void ScriptedLocationSource::pushFailure(LocationError error, double delay) {
    Outcome o;
    o.error = std::move(error);
    o.delay = delay;
    m_script.push_back(o);
    serve();
}

// Matches the oldest request with the oldest outcome, whichever queue filled first. Pairing
// follows that order but delivery need not: if requests 1 and 2, made together, take outcomes
// delayed by 2 seconds and 1 second, request 2 is answered first.
void ScriptedLocationSource::serve() {
    while (!m_waiting.empty() && !m_script.empty()) {
        auto [ticket, callback] = std::move(m_waiting.front());
        m_waiting.pop_front();
        Outcome outcome = m_script.front();
        m_script.pop_front();
        std::weak_ptr<ScriptedLocationSource> weak = weak_from_this();
        // even a zero delay answers from the loop, never inside the request
        m_timers[ticket] = RunLoop::main().after(outcome.delay, [weak, ticket = ticket, callback = callback, outcome] {
            if (auto self = weak.lock()) self->answer(ticket, callback, outcome);
        });
    }
}

void ScriptedLocationSource::answer(uint64_t ticket, Callback callback, const Outcome& outcome) {
    m_timers.erase(ticket);
    if (outcome.fix) {
        Location fix = *outcome.fix;
        fix.timestamp = RunLoop::main().now();
        callback(&fix, nullptr);
    } else {
        callback(nullptr, &outcome.error);
    }
}

}  // namespace platform
