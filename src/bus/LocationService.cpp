/*
 * Turns the map kit's continuous locating into single answers for any number of callers.
 * location() either answers from a recent fix or puts the caller on a waiting list and switches
 * the hidden map view on; the kit's callbacks, or the timeout, switch it off and answer the whole
 * list. All of it works on one shared State. Each ending clears the locating flag and stops the
 * map before it answers, because a caller may ask again from inside its callback.
 */
#include "bus/LocationService.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/kits/MapUserLocation.h"

namespace qy {

using namespace platform;

namespace {

// The instance is held here because the map view knows its delegate only weakly.
struct State {
    std::shared_ptr<LocationService> instance;
    std::shared_ptr<MapView> mapView;
    std::vector<std::shared_ptr<LocationServiceDelegate>> waiting;
    bool locating = false;
    std::shared_ptr<UserLocation> lastFix;
    double lastFixTime = 0;  // run-loop clock: a change of the wall clock must not age a fix
    std::shared_ptr<Timer> timeout;
};

State& state() {
    static State s;
    return s;
}

// Resetting the pointer matters as much as stopping the timer: location() takes a null pointer to
// mean that no timeout is running.
void cancelTimeout() {
    if (state().timeout) state().timeout->invalidate();
    state().timeout.reset();
}

void armTimeout() {
    cancelTimeout();
    state().timeout = RunLoop::main().after(LocationService::kTimeoutSeconds, [] {
        state().timeout.reset();
        Log::debug("bus", "定位超时");
        // Cleared before the callers are answered; otherwise one that asks again would be queued
        // behind a run that has ended.
        state().locating = false;
        if (state().mapView) state().mapView->setShowsUserLocation(false);
        LocationService::response2DelegateError(LocationError{LocationError::LocationUnknown, "定位超时"});
    });
}

// Every caller waiting now, taken off the list before any is answered: a caller that asks
// again from its callback joins a new locating run instead of this answer.
template <class Answer>
void answerWaiting(Answer answer) {
    std::vector<std::shared_ptr<LocationServiceDelegate>> callers;
    callers.swap(state().waiting);
    for (const auto& caller : callers) {
        // The stop callback is optional and comes before the answer, so a caller hears start,
        // stop, then result.
        if (auto stop = std::dynamic_pointer_cast<MapViewDidStopLocatingUserDelegate>(caller))
            stop->mapViewDidStopLocatingUser(nullptr);
        answer(*caller);
    }
}

}  // namespace

std::shared_ptr<LocationService> LocationService::instance() {
    if (!state().instance) state().instance = std::make_shared<LocationService>();
    return state().instance;
}

// Created on first use and then kept, so all runs share one map view and its delegate.
std::shared_ptr<MapView> LocationService::getDefaultMapView() {
    auto& s = state();
    if (!s.mapView) {
        s.mapView = std::make_shared<MapView>(Rect(0, 0, 320, 640));
        s.mapView->setDelegate(std::weak_ptr<MapViewDelegate>(instance()));
    }
    return s.mapView;
}

void LocationService::location(const std::shared_ptr<LocationServiceDelegate>& caller) {
    auto& s = state();
    // A caller joining a run under way gets no start callback, only the stop and the answer.
    if (s.locating) {
        if (caller) s.waiting.push_back(caller);
        return;
    }
    // With a fix taken at 95, a call at 105 still reuses it, as the limit is inclusive; a call at
    // 106 starts a new run. This path answers before location() returns.
    if (s.lastFix && RunLoop::main().now() - s.lastFixTime <= kReuseSeconds) {
        if (caller) caller->mapViewDidUpdateUserLocation(nullptr, s.lastFix);
        return;
    }
    auto map = getDefaultMapView();
    if (caller) {
        if (auto start = std::dynamic_pointer_cast<MapViewWillStartLocatingUserDelegate>(caller))
            start->mapViewWillStartLocatingUser(nullptr);
        s.waiting.push_back(caller);
    }
    map->setShowsUserLocation(true);
    // A timeout already running is left alone: a second caller arriving 15 seconds in must not
    // extend the first one's wait beyond 20.
    if (!s.timeout) armTimeout();
}

void LocationService::updateUserLocation(const std::shared_ptr<UserLocation>& userLocation) {
    if (!userLocation) return;
    state().lastFix = userLocation;
    state().lastFixTime = RunLoop::main().now();
}

void LocationService::response2Delegate() {
    answerWaiting([](LocationServiceDelegate& c) { c.mapViewDidUpdateUserLocation(nullptr, state().lastFix); });
}

void LocationService::response2DelegateError(const LocationError& error) {
    answerWaiting([&](LocationServiceDelegate& c) { c.mapViewDidFailToLocateUserWithError(nullptr, error); });
}

void LocationService::deposeDelegate(const std::shared_ptr<LocationServiceDelegate>&) {}

void LocationService::clearLastFix() {
    state().lastFix.reset();
    state().lastFixTime = 0;
}

std::shared_ptr<UserLocation> LocationService::lastFix() { return state().lastFix; }

bool LocationService::isLocating() { return state().locating; }

size_t LocationService::waitingCount() { return state().waiting.size(); }

// The timer goes first, since it would otherwise fire later and act on the fresh state.
void LocationService::reset() {
    cancelTimeout();
    auto& s = state();
    if (s.mapView) s.mapView->setShowsUserLocation(false);
    s = State{};
}

// Leaves the waiting list and the locating flag to its callers.
void LocationService::stopShowing() {
    cancelTimeout();
    if (state().mapView) state().mapView->setShowsUserLocation(false);
}

// The flag turns true only here, on the kit's word and not in location(). Callers that come before
// this callback take the full path there, but still join the same list and the same timeout.
void LocationService::mapViewWillStartLocatingUser(const std::shared_ptr<MapView>&) {
    Log::debug("bus", "开始定位");
    state().locating = true;
}

void LocationService::mapViewDidStopLocatingUser(const std::shared_ptr<MapView>&) {
    Log::debug("bus", "结束定位");
    state().locating = false;
}

void LocationService::mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>&,
                                                   const std::shared_ptr<UserLocation>& userLocation) {
    state().locating = false;
    // The fix has to be stored before response2Delegate(), which reads it from the state. A caller
    // that asks again from its callback then gets it at once.
    updateUserLocation(userLocation);
    stopShowing();
    response2Delegate();
}

void LocationService::mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>&, const LocationError& error) {
    state().locating = false;
    // Stopping after the answers would switch off a run that a caller has just started again from
    // its failure callback.
    stopShowing();
    response2DelegateError(error);
}

}  // namespace qy
