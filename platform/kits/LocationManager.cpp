/*
 * Runs a repeating cycle: starting asks the source for one fix, the answer goes to the delegate,
 * and a timer then asks again until updating stops. At most one step is outstanding, either a
 * request (m_ticket with m_asked) or a timer (m_next), and stopping or destruction cancels
 * whichever it is. The callbacks hold only weak pointers, so the manager must be owned by a
 * shared_ptr for answers to reach it.
 */
#include "platform/kits/LocationManager.h"

#include "platform/core/RunLoop.h"

namespace platform {

LocationManager::~LocationManager() {
    if (m_ticket && m_asked) m_asked->cancel(m_ticket);
    if (m_next) m_next->invalidate();
}

void LocationManager::startUpdatingLocation() {
    if (m_updating) return;
    m_updating = true;
    ask();
}

void LocationManager::stopUpdatingLocation() {
    m_updating = false;
    // The ticket means something only to the source that issued it, and source() may return a
    // different one by now if the shared source was replaced.
    if (m_ticket && m_asked) m_asked->cancel(m_ticket);
    m_ticket = 0;
    m_asked.reset();
    if (m_next) m_next->invalidate();
    m_next.reset();
}

void LocationManager::requestWhenInUseAuthorization() {
    auto src = source();
    const AuthorizationStatus before = src->authorizationStatus();
    std::weak_ptr<LocationManager> weak = weak_from_this();
    src->requestWhenInUseAuthorization([weak, before](AuthorizationStatus now) {
        auto self = weak.lock();
        if (!self || now == before) return;
        if (auto d = std::dynamic_pointer_cast<LocationManagerAuthorizationDelegate>(self->delegate()))
            d->didChangeAuthorizationStatus(self, now);
    });
}

void LocationManager::ask() {
    m_asked = source();
    const AuthorizationStatus status = m_asked->authorizationStatus();
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted) {
        // refused as the platform refuses: a failure from the loop, then asked again later
        m_asked.reset();
        std::weak_ptr<LocationManager> weak = weak_from_this();
        m_next = RunLoop::main().after(0, [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Cleared first because answered() arms the next timer only while m_next is empty;
            // with a 5 second interval a denied manager then reports at about 0, 5 and 10 seconds.
            self->m_next.reset();
            LocationError e{LocationError::Denied, "location services are not allowed for this app"};
            self->answered(nullptr, &e);
        });
        return;
    }
    std::weak_ptr<LocationManager> weak = weak_from_this();
    m_ticket = m_asked->requestLocation([weak](const Location* fix, const LocationError* error) {
        if (auto self = weak.lock()) self->answered(fix, error);
    });
}

void LocationManager::answered(const Location* fix, const LocationError* error) {
    m_ticket = 0;
    m_asked.reset();
    if (!m_updating) return;
    // keep alive through the callbacks: a delegate may drop its manager in them
    auto self = shared_from_this();
    if (fix) {
        m_location = *fix;
        if (auto d = std::dynamic_pointer_cast<LocationManagerUpdateDelegate>(delegate()))
            d->didUpdateLocations(self, {*fix});
    } else if (error) {
        if (auto d = std::dynamic_pointer_cast<LocationManagerFailDelegate>(delegate())) d->didFailWithError(self, *error);
    }
    // A delegate that stops and restarts inside its callback has already made ask() set m_ticket
    // or m_next; another timer here would run two cycles at once.
    if (!m_updating || m_next || m_ticket) return;
    std::weak_ptr<LocationManager> weak = weak_from_this();
    m_next = RunLoop::main().after(m_updateInterval, [weak] {
        if (auto me = weak.lock()) {
            me->m_next.reset();
            if (me->m_updating) me->ask();
        }
    });
}

}  // namespace platform
