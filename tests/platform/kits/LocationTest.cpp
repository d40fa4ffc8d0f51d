/*
 * Covers the way a position takes from its source to the map. A configured source reads one from a
 * text setting, a scripted one plays back what a test queued, and the manager asks its source
 * again after each interval and passes positions on unshifted. Conversion into the map's
 * coordinates is separate and is tested as plain functions. Answers arrive from the run loop, so
 * the loop tests use a virtual clock and advance it. The last tests cover starting the map kit,
 * which needs a non-empty key, and looking up resources in its bundle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/draw/Image.h"
#include "platform/kits/LocationManager.h"
#include "platform/kits/LocationSource.h"
#include "platform/kits/MapBundle.h"
#include "platform/kits/MapCoordinateConversion.h"
#include "platform/kits/MapManager.h"

using namespace platform;

namespace {

// Raw position to map position: the conversion gives an encoded value, which has to be decoded
// before use.
LocationCoordinate2D K(LocationCoordinate2D p) { return decodeMapCoordinate(convertWgs84ToMapCoordinate(p)); }

TEST(MapConversionTest, ShiftIsDeterministicSmallAndUndoneOnceByTheMirror) {
    struct Case {
        const char* where;
        LocationCoordinate2D p;
        bool shifted;
    } cases[] = {
        {"Xiamen", {24.48, 118.09}, true},
        {"Hangzhou", {30.0, 120.0}, true},
        {"Beijing", {39.9042, 116.4074}, true},
        {"Urumqi", {43.8256, 87.6168}, true},
        {"Paris", {48.8566, 2.3522}, false},
        {"Sydney", {-33.8688, 151.2093}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        auto m = K(c.p);
        auto again = K(c.p);
        EXPECT_EQ(m, again);
        double dLat = m.latitude - c.p.latitude, dLon = m.longitude - c.p.longitude;
        if (!c.shifted) {
            // Outside the shifted region the value must come back exactly, encoding included.
            EXPECT_EQ(m, c.p);
            continue;
        }
        // a few hundred metres: more than nothing, well under a hundredth of a degree
        EXPECT_GT(std::hypot(dLat, dLon), 1e-4);
        EXPECT_LT(std::hypot(dLat, dLon), 1e-2);
        // the nearby map asks with 2p - K(p) for a fix p already on the map: back near the
        // WGS-84 position within a few metres
        LocationCoordinate2D q{2 * m.latitude - K(m).latitude, 2 * m.longitude - K(m).longitude};
        // The shift at m is almost the shift at p. If they were 0.00250 and 0.00251 degrees, 2m -
        // K(m) would miss p by 0.00001, well inside the 0.00005 allowed, which is between 5 and 6
        // metres of latitude.
        EXPECT_NEAR(q.latitude, c.p.latitude, 5e-5);
        EXPECT_NEAR(q.longitude, c.p.longitude, 5e-5);
    }
}

TEST(MapConversionTest, MalformedEncodedValuesDecodeToZero) {
    auto good = convertWgs84ToMapCoordinate({24.48, 118.09});
    // One bad half is enough to make the longitude 0, even with a good y beside it, and so is one
    // extra character.
    for (EncodedMapCoordinate bad : {EncodedMapCoordinate{"", ""}, EncodedMapCoordinate{"zz", good.y},
                                     EncodedMapCoordinate{good.x + "3", good.y}, EncodedMapCoordinate{"41", "41"}}) {
        auto c = decodeMapCoordinate(bad);
        EXPECT_EQ(c.longitude, 0);
    }
    // NaN in, NaN-free out
    auto n = K({std::nan(""), 118.0});
    EXPECT_EQ(n.latitude, 0);
}

TEST(ConfiguredLocationSourceTest, ParsesOnlyWholeInRangePositions) {
    // The whole text has to be two finite numbers around one comma. Spaces beside them are
    // allowed, but a trailing letter is not, and 91 degrees of latitude or 181 of longitude are
    // out of range.
    struct Case {
        const char* text;
        bool ok;
        double lat, lon;
    } cases[] = {
        {"24.48,118.09", true, 24.48, 118.09}, {" -33.5 , 151 ", true, -33.5, 151},
        {"24.48", false, 0, 0},               {"abc,118", false, 0, 0},
        {"24.48,118.09x", false, 0, 0},       {"91,10", false, 0, 0},
        {"10,181", false, 0, 0},              {",", false, 0, 0},
        {"nan,1", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ConfiguredLocationSource::parse(c.text);
        ASSERT_EQ(p.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(p->latitude, c.lat);
            EXPECT_DOUBLE_EQ(p->longitude, c.lon);
        }
    }
}

class LocationLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
    }
    void TearDown() override {
        // A null value clears the setting; like the shared source, it would outlive the test.
        Settings::shared().set(ConfiguredLocationSource::kSettingKey, Value());
        LocationSource::setShared(nullptr);
        RunLoop::main().reset();
    }
};

class ManagerRecorder : public LocationManagerUpdateDelegate, public LocationManagerFailDelegate {
public:
    void didUpdateLocations(const std::shared_ptr<LocationManager>&, const std::vector<Location>& l) override {
        fixes.push_back(l.back().coordinate);
    }
    void didFailWithError(const std::shared_ptr<LocationManager>& m, const LocationError& e) override {
        errors.push_back(e.code);
        // The manager has to bear being stopped from inside its own callback.
        if (stopOnError) m->stopUpdatingLocation();
    }
    std::vector<LocationCoordinate2D> fixes;
    std::vector<int> errors;
    bool stopOnError = true;
};

TEST_F(LocationLoopTest, ConfiguredSourceAnswersTheSettingOrFailsOnNonsense) {
    auto source = std::make_shared<ConfiguredLocationSource>();
    std::vector<std::string> answers;
    auto ask = [&] {
        source->requestLocation([&](const Location* fix, const LocationError* error) {
            // Five characters are enough to tell the answers apart: 30.250000 becomes 30.25, and
            // an error keeps the start of its message.
            answers.push_back(fix ? std::to_string(fix->coordinate.latitude).substr(0, 5) : "error " + error->message.substr(0, 5));
        });
    };
    Settings::shared().set(ConfiguredLocationSource::kSettingKey, "30.25,120.16");
    ask();
    EXPECT_TRUE(answers.empty());
    // The first answer is delivered before the setting changes, so it can only come from the old
    // value.
    RunLoop::main().advance(1);
    Settings::shared().set(ConfiguredLocationSource::kSettingKey, "somewhere");
    ask();
    RunLoop::main().advance(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"30.25", "error no us"}));
    // a cancelled ask is never answered
    source->cancel(source->requestLocation([&](const Location*, const LocationError*) { answers.push_back("late"); }));
    RunLoop::main().advance(1);
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(LocationLoopTest, LocationManagerGivesRawPositionsUntilStopped) {
    auto source = std::make_shared<ScriptedLocationSource>();
    auto manager = std::make_shared<LocationManager>(source);
    auto rec = std::make_shared<ManagerRecorder>();
    manager->setDelegate(rec);
    EXPECT_EQ(manager->desiredAccuracy(), LocationManager::kAccuracyBest);
    // One entry is used up per ask, in this order: two positions, then the failure.
    source->pushFix({24.48, 118.09});
    source->pushFix({24.49, 118.10});
    source->pushFailure({LocationError::Denied, "denied"});
    manager->startUpdatingLocation();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(rec->fixes.size(), 1u);
    // the platform's location manager speaks WGS-84; only the map shifts
    EXPECT_EQ(rec->fixes[0], (LocationCoordinate2D{24.48, 118.09}));
    RunLoop::main().advance(manager->updateInterval());
    ASSERT_EQ(rec->fixes.size(), 2u);
    RunLoop::main().advance(manager->updateInterval());
    EXPECT_EQ(rec->errors, std::vector<int>{LocationError::Denied});
    // The recorder stopped the manager when it heard the failure.
    EXPECT_FALSE(manager->isUpdating());
    source->pushFix({1, 1});
    RunLoop::main().advance(manager->updateInterval() * 3);
    EXPECT_EQ(rec->fixes.size(), 2u);
    // One ask for each of the first three entries, and none in the three intervals after the stop.
    EXPECT_EQ(source->requestCount(), 3u);
    // stopping mid-ask drops the answer
    manager->startUpdatingLocation();
    // The position {1, 1} is still queued, so an answer was there to be dropped.
    manager->stopUpdatingLocation();
    RunLoop::main().advance(1);
    EXPECT_EQ(rec->fixes.size(), 2u);
}

TEST_F(LocationLoopTest, MapManagerStartsWithAKeyAndConfiguresAPosition) {
    // Cleared first, so that a position found further down must have been put there by start.
    Settings::shared().set(ConfiguredLocationSource::kSettingKey, Value());
    MapManager none;
    EXPECT_FALSE(none.start(""));
    MapManager manager;
    // Falls back to a one-letter key, since an empty one is refused.
    EXPECT_TRUE(manager.start(Settings::shared().mapKitAccessKey().empty() ? "k" : Settings::shared().mapKitAccessKey()));
    EXPECT_TRUE(MapManager::kitStarted());
    EXPECT_FALSE(Settings::shared().get(ConfiguredLocationSource::kSettingKey).isNull());
    EXPECT_TRUE(ConfiguredLocationSource::parse(Settings::shared().string(ConfiguredLocationSource::kSettingKey)));
}

TEST(MapBundleTest, TheKitBundleHoldsTheCentrePointImage) {
    auto bundle = MapBundle::findBundle("mapapi.bundle");
    ASSERT_TRUE(bundle);
    auto path = bundle->pathForResource("images/icon_center_point", "png");
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::exists(*path));
    auto icon = bundle->image("images/icon_center_point");
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->size().width, 4);
    EXPECT_GT(icon->size().height, 4);
    // A path that climbs out of the resources gives nothing, just like a missing file or an
    // unknown bundle.
    EXPECT_FALSE(bundle->pathForResource("../Info", "plist"));
    EXPECT_FALSE(bundle->pathForResource("images/nothing", "png"));
    EXPECT_FALSE(MapBundle::findBundle("otherkit.bundle"));
}

}  // namespace
