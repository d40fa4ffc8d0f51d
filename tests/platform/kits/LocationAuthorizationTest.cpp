/*
 * Follows location permission from the source through the manager to its delegate, on a virtual
 * clock. A request is answered from the run loop, so the clock must be advanced before results are
 * read. While permission is denied, starting updates reports a failure and does not ask the source
 * for a position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/kits/LocationManager.h"
#include "platform/kits/LocationSource.h"

using namespace platform;

namespace {

// Keeps status changes and failures apart, in order of arrival.
class AuthorizationRecorder : public LocationManagerAuthorizationDelegate, public LocationManagerFailDelegate {
public:
    void didChangeAuthorizationStatus(const std::shared_ptr<LocationManager>&, AuthorizationStatus s) override {
        changes.push_back(s);
    }
    void didFailWithError(const std::shared_ptr<LocationManager>&, const LocationError& e) override { failures.push_back(e.code); }
    std::vector<AuthorizationStatus> changes;
    std::vector<int> failures;
};

class LocationAuthorizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        // Time moves only when a test advances it, so waits such as ten seconds cost nothing.
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override {
        RunLoop::main().reset();
        // The permission set through Settings would otherwise reach later tests.
        Settings::shared().clearOverrides();
    }
};

TEST_F(LocationAuthorizationTest, ARequestIsAnsweredLaterAndTheDelegateHearsOnlyAChange) {
    struct Case {
        const char* name;
        AuthorizationStatus answer;
    } cases[] = {{"granted", AuthorizationStatus::AuthorizedWhenInUse}, {"denied", AuthorizationStatus::Denied}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects per answer, because a decided status would leave nothing to change in the
        // second round.
        auto source = std::make_shared<ScriptedLocationSource>();
        source->setAuthorizationAnswer(c.answer);
        auto manager = std::make_shared<LocationManager>(source);
        auto recorder = std::make_shared<AuthorizationRecorder>();
        manager->setDelegate(recorder);
        EXPECT_EQ(manager->authorizationStatus(), AuthorizationStatus::NotDetermined);
        manager->requestWhenInUseAuthorization();
        EXPECT_TRUE(recorder->changes.empty());  // never inside the call
        RunLoop::main().advance(0.1);
        ASSERT_EQ(recorder->changes, std::vector<AuthorizationStatus>{c.answer});
        manager->requestWhenInUseAuthorization();  // decided: asked again, nothing changes
        RunLoop::main().advance(0.1);
        EXPECT_EQ(recorder->changes.size(), 1u);
        // The second request did reach the source; only the unchanged status was kept from the
        // delegate.
        EXPECT_EQ(source->authorizationRequestCount(), 2u);
    }
}

TEST_F(LocationAuthorizationTest, UpdatingWhileDeniedFailsWithDeniedAndTheConfiguredSourceFollowsTheSetting) {
    auto source = std::make_shared<ScriptedLocationSource>();
    source->setAuthorizationStatus(AuthorizationStatus::Denied);
    auto manager = std::make_shared<LocationManager>(source);
    auto recorder = std::make_shared<AuthorizationRecorder>();
    manager->setDelegate(recorder);
    manager->startUpdatingLocation();
    RunLoop::main().advance(0.1);
    EXPECT_EQ(recorder->failures, std::vector<int>{LocationError::Denied});
    EXPECT_EQ(source->requestCount(), 0u);
    manager->stopUpdatingLocation();
    RunLoop::main().advance(10);
    // Ten seconds after the stop there is still one failure, so nothing went on retrying.
    EXPECT_EQ(recorder->failures.size(), 1u);

    Settings::shared().set(ConfiguredLocationSource::kAuthorizationKey, "denied");
    auto configured = std::make_shared<ConfiguredLocationSource>();
    // Starts with a value other than the expected one, so the check also shows that the callback
    // ran.
    AuthorizationStatus heard = AuthorizationStatus::NotDetermined;
    configured->requestWhenInUseAuthorization([&](AuthorizationStatus s) { heard = s; });
    RunLoop::main().advance(1.0);
    EXPECT_EQ(heard, AuthorizationStatus::Denied);
}

}  // namespace
