// The position service: one fix from a hidden map view for every waiting caller, reuse of
// a fresh fix, failures, a kit that never answers, and callers that ask again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bus/LocationService.h"
#include "bus/MapUtils.h"
#include "platform/core/RunLoop.h"
#include "platform/kits/LocationSource.h"
#include "platform/kits/MapUserLocation.h"
#include "tests/harness/AppTest.h"

namespace qy {
namespace {

using namespace platform;

// Drives the shared location service with a scripted source and a run loop clock moved by hand, so
// a fix, a failure or silence comes exactly when a test wants it. Callers write their callbacks to
// one common log, which makes the order between callers checkable, and keep the fixes and errors
// they were given. A test usually asks, pushes an answer, then settles the run loop before looking
// at results. The service's state is static, so it is reset around the tests. The last tests cover
// launch and the building of coordinates.
class Caller : public LocationServiceDelegate,
               public MapViewWillStartLocatingUserDelegate,
               public MapViewDidStopLocatingUserDelegate {
public:
    // The log is borrowed, so it must outlive every callback; the fixture owns it.
    explicit Caller(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void mapViewWillStartLocatingUser(const std::shared_ptr<MapView>&) override { m_log->push_back(m_name + " start"); }
    void mapViewDidStopLocatingUser(const std::shared_ptr<MapView>&) override { m_log->push_back(m_name + " stop"); }
    void mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>&, const std::shared_ptr<UserLocation>& u) override {
        m_log->push_back(m_name + " fix");
        fixes.push_back(u);
    }
    void mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>&, const LocationError& e) override {
        m_log->push_back(m_name + " fail");
        errors.push_back(e);
        // Runs after the error is recorded and still inside the service's callback, so a hook can
        // ask again from there.
        if (onFail) onFail();
    }
    std::vector<std::shared_ptr<UserLocation>> fixes;
    std::vector<LocationError> errors;
    std::function<void()> onFail;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class LocationServiceTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Waiting callers or a stored fix left by an earlier test would otherwise change what the
        // next one sees.
        LocationService::reset();
        source = std::make_shared<ScriptedLocationSource>();
        LocationSource::setShared(source);
    }
    void TearDown() override {
        LocationService::reset();
        LocationSource::setShared(nullptr);
        AppTest::TearDown();
    }
    std::shared_ptr<Caller> caller(const std::string& name) { return std::make_shared<Caller>(&log, name); }
    // Runs the work that is due without using up the locating timeout, which tests pass with
    // advance().
    void settle() { RunLoop::main().runUntilIdle(); }

    std::shared_ptr<ScriptedLocationSource> source;
    std::vector<std::string> log;
};

TEST_F(LocationServiceTest, CallersWaitingForOneRunAreAnsweredInOrderWithTheSameFix) {
    auto a = caller("a"), b = caller("b"), c = caller("c");
    LocationService::location(a);
    LocationService::location(b);  // before the kit reports the start: asks again too
    settle();
    EXPECT_TRUE(LocationService::isLocating());
    LocationService::location(c);  // while locating: waits without a start callback
    // Asking twice queues the caller twice, hence the two stop and fix pairs for c below.
    LocationService::location(c);
    source->pushFix({24.48, 118.09});
    settle();
    // Each caller gets its stop directly before its own fix; the stops are not all sent first.
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "a stop", "a fix", "b stop", "b fix", "c stop",
                                             "c fix", "c stop", "c fix"}));
    ASSERT_EQ(a->fixes.size(), 1u);
    // Compares pointers: the callers share one fix object, which is also the one stored.
    EXPECT_EQ(a->fixes[0], b->fixes[0]);
    EXPECT_EQ(a->fixes[0], LocationService::lastFix());
    EXPECT_FALSE(LocationService::isLocating());
    EXPECT_FALSE(LocationService::getDefaultMapView()->showsUserLocation());
    EXPECT_EQ(LocationService::waitingCount(), 0u);
}

TEST_F(LocationServiceTest, AFixIsReusedForTenSecondsOfTheRunLoopClock) {
    auto fix = std::make_shared<UserLocation>(Location{{24.5, 118.1}});
    LocationService::updateUserLocation(fix);  // as the nearby map stores its own
    RunLoop::main().advance(9.9);
    auto a = caller("a");
    LocationService::location(a);
    ASSERT_EQ(a->fixes.size(), 1u);  // at once, inside the call
    EXPECT_EQ(a->fixes[0], fix);
    EXPECT_EQ(source->requestCount(), 0u);

    // 9.9 + 0.2 puts the fix at 10.1 seconds, just past the limit, so this ask has to go to the
    // source.
    RunLoop::main().advance(0.2);
    auto b = caller("b");
    LocationService::location(b);
    EXPECT_TRUE(b->fixes.empty());
    settle();
    EXPECT_EQ(source->requestCount(), 1u);

    // Launch forgets the fix.
    LocationService::clearLastFix();
    EXPECT_EQ(LocationService::lastFix(), nullptr);
}

TEST_F(LocationServiceTest, AFailureAnswersEveryCallerAndKeepsTheOlderFix) {
    auto older = std::make_shared<UserLocation>(Location{{24.5, 118.1}});
    LocationService::updateUserLocation(older);
    // Past the ten seconds of reuse; otherwise both callers would be answered at once with the
    // older fix and never see the failure.
    RunLoop::main().advance(11);
    auto a = caller("a"), b = caller("b");
    LocationService::location(a);
    LocationService::location(b);
    source->pushFailure(LocationError{LocationError::Denied, "denied"});
    settle();
    ASSERT_EQ(a->errors.size(), 1u);
    ASSERT_EQ(b->errors.size(), 1u);
    EXPECT_EQ(a->errors[0].code, LocationError::Denied);
    EXPECT_EQ(LocationService::lastFix(), older);
}

TEST_F(LocationServiceTest, ACallerAskingAgainFromItsFailureJoinsTheNextRun) {
    auto a = caller("a");
    int asks = 0;
    // Captures by reference: a copy of the pointer stored in the caller's own hook would keep the
    // caller alive forever.
    a->onFail = [&] {
        // The cap ends a service that loops after 50 errors, so the count below fails instead of
        // the test hanging.
        if (++asks < 50) LocationService::location(a);
    };
    LocationService::location(a);
    source->pushFailure(LocationError{LocationError::Network, "no signal"});
    settle();
    // One failure for one run; the new ask waits for the next one instead of looping.
    EXPECT_EQ(a->errors.size(), 1u);
    EXPECT_EQ(LocationService::waitingCount(), 1u);
    source->pushFix({24.48, 118.09});
    settle();
    EXPECT_EQ(a->fixes.size(), 1u);
    EXPECT_EQ(a->errors.size(), 1u);
}

TEST_F(LocationServiceTest, AKitThatNeverAnswersTimesOut) {
    auto a = caller("a");
    LocationService::location(a);
    settle();
    // Stops one second short of the timeout; the next advance of 1.5 ends half a second beyond it.
    RunLoop::main().advance(LocationService::kTimeoutSeconds - 1);
    EXPECT_TRUE(a->errors.empty());
    RunLoop::main().advance(1.5);
    ASSERT_EQ(a->errors.size(), 1u);
    EXPECT_FALSE(LocationService::isLocating());
    EXPECT_FALSE(LocationService::getDefaultMapView()->showsUserLocation());
    // A later ask starts locating again.
    auto b = caller("b");
    LocationService::location(b);
    source->pushFix({24.48, 118.09});
    settle();
    EXPECT_EQ(b->fixes.size(), 1u);
}

TEST_F(LocationServiceTest, AnAskWithoutACallerStillStoresTheFix) {
    // A null caller is a valid ask: the run goes ahead and its fix is kept for later callers.
    LocationService::location(nullptr);
    source->pushFix({24.48, 118.09});
    settle();
    EXPECT_NE(LocationService::lastFix(), nullptr);
}

}  // namespace
}  // namespace qy

namespace qy {
namespace {

// Has no scripted source and no reset of its own, so the test resets the service before and after.
class LaunchForgetsTheFixTest : public testing::AppTest {};

TEST_F(LaunchForgetsTheFixTest, LaunchClearsTheLastFix) {
    LocationService::reset();
    LocationService::updateUserLocation(std::make_shared<platform::UserLocation>(platform::Location{{24.5, 118.1}}));
    launch(false);
    // lastFix() hands back even a fix too old for reuse, so null here means launch cleared it, not
    // that it aged.
    EXPECT_EQ(LocationService::lastFix(), nullptr);
    LocationService::reset();
}

}  // namespace
}  // namespace qy

namespace qy {
namespace {

TEST(MapUtilsTest, ACoordinateIsBuiltFromLongitudeThenLatitude) {
    // Both arguments are plain doubles, so swapping them would still compile; 118.089123 could not
    // be a latitude, which makes a mix-up plain.
    const platform::LocationCoordinate2D made = MapUtils::covert(118.089123, 24.479876);
    EXPECT_EQ(made.latitude, 24.479876);
    EXPECT_EQ(made.longitude, 118.089123);
    EXPECT_EQ(MapUtils::covert(made), made);  // unchanged, to the last bit
    // The braces take latitude first, the reverse of the two-number covert() above.
    const platform::LocationCoordinate2D south{-33.8688, 151.2093};
    EXPECT_EQ(MapUtils::covert(south), south);
}

}  // namespace
}  // namespace qy
