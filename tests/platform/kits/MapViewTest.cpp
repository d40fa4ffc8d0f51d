/*
 * Exercises the map view as a page uses it: following the user's position, showing markers, and
 * being tapped. Switching location display on makes the view ask the shared source, shift the
 * answer into map coordinates and report start, answer and stop to its delegate from the run loop.
 * Markers are subviews supplied by the delegate or by the kit's pin, placed by projecting their
 * coordinates, and they go to a reuse queue when removed. The last tests put the map into a window
 * and act through Driver, which finds markers by title.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/kits/LocationSource.h"
#include "platform/kits/MapCoordinateConversion.h"
#include "platform/kits/MapPinAnnotationView.h"
#include "platform/kits/MapPointAnnotation.h"
#include "platform/kits/MapView.h"
#include "platform/view/Driver.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

using namespace platform;

namespace {

std::string fmt(LocationCoordinate2D c) {
    char buf[64];
    // Six decimals are about a tenth of a metre, so the shift into map coordinates shows in the
    // text.
    std::snprintf(buf, sizeof buf, "%.6f,%.6f", c.latitude, c.longitude);
    return buf;
}

// Records every callback as a line; optionally stops locating on the first answer, as the
// position service does.
class Recorder : public MapViewWillStartLocatingUserDelegate,
                 public MapViewDidStopLocatingUserDelegate,
                 public MapViewDidUpdateUserLocationDelegate,
                 public MapViewDidFailToLocateUserDelegate,
                 public MapViewDidSelectAnnotationViewDelegate {
public:
    void mapViewWillStartLocatingUser(const std::shared_ptr<MapView>& v) override { note("start", v); }
    void mapViewDidStopLocatingUser(const std::shared_ptr<MapView>& v) override { note("stop", v); }
    void mapViewDidUpdateUserLocation(const std::shared_ptr<MapView>& v, const std::shared_ptr<UserLocation>& u) override {
        note("fix " + fmt(u->location().coordinate), v);
        // Noted first, then switched off, so the stop line lands after the fix line.
        if (stopOnAnswer) v->setShowsUserLocation(false);
    }
    void mapViewDidFailToLocateUserWithError(const std::shared_ptr<MapView>& v, const LocationError& e) override {
        note("fail " + std::to_string(e.code), v);
        if (stopOnAnswer) v->setShowsUserLocation(false);
    }
    void mapViewDidSelectAnnotationView(const std::shared_ptr<MapView>& v, const std::shared_ptr<AnnotationView>& a) override {
        note("select " + a->annotation()->title(), v);
    }
    void note(const std::string& line, const std::shared_ptr<MapView>& v) {
        events.push_back(line);
        // Stays false once one callback has come from another thread; the next flag works the same
        // way for a null map.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        sawMapView = sawMapView && v != nullptr;
    }
    std::vector<std::string> events;
    bool stopOnAnswer = true;
    bool onMainThread = true;
    bool sawMapView = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<VirtualClock>());
        source = std::make_shared<ScriptedLocationSource>();
        LocationSource::setShared(source);
        map = std::make_shared<MapView>(Rect(0, 0, 320, 640));
        recorder = std::make_shared<Recorder>();
        map->setDelegate(recorder);
    }
    void TearDown() override {
        LocationSource::setShared(nullptr);
        RunLoop::main().reset();
    }
    std::shared_ptr<ScriptedLocationSource> source;
    std::shared_ptr<MapView> map;
    std::shared_ptr<Recorder> recorder;
    // A raw position inside the region that gets shifted, so raw and map values differ.
    const LocationCoordinate2D home{24.48, 118.09};
};

TEST_F(MapViewTest, LocatingReportsStartThenAnswerThenStopInOrderFromTheLoop) {
    // The expected line is built from the map's version of the position, because the view shifts a
    // fix before it reports it.
    LocationCoordinate2D onMap = decodeMapCoordinate(convertWgs84ToMapCoordinate(home));
    struct Case {
        const char* name;
        bool fails;
        std::vector<std::string> expected;
    } cases[] = {
        {"fix", false, {"start", "fix " + fmt(onMap), "stop"}},
        {"failure", true, {"start", "fail 2", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        if (c.fails)
            source->pushFailure({LocationError::Network, "no signal"});
        else
            source->pushFix(home);
        map->setShowsUserLocation(true);
        EXPECT_TRUE(recorder->events.empty()) << "nothing is told inside the switch";
        RunLoop::main().runUntilIdle();
        // The recorder switches locating off in its answer, which gives the stop line and leaves
        // both flags below false.
        EXPECT_EQ(recorder->events, c.expected);
        EXPECT_FALSE(map->showsUserLocation());
        EXPECT_FALSE(map->isLocating());
    }
    EXPECT_TRUE(recorder->onMainThread);
    EXPECT_TRUE(recorder->sawMapView);
    EXPECT_EQ(source->requestCount(), 2u);
    // the fix kept by the view is in the map's system, not the raw position
    ASSERT_TRUE(map->userLocation());
    EXPECT_EQ(map->userLocation()->coordinate(), onMap);
    EXPECT_NE(map->userLocation()->coordinate(), home);
}

TEST_F(MapViewTest, ADelayedFixArrivesOnTimeAndSwitchingOffFirstDropsIt) {
    source->pushFix(home, 2.0);
    map->setShowsUserLocation(true);
    // Running until idle does not move the clock to the fix, so only the start is told and the
    // answer stays 2 seconds away.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
    RunLoop::main().advance(1.9);
    EXPECT_EQ(recorder->events.size(), 1u);
    // 2.1 seconds in total, just past the delay; the stop follows the fix, which makes three
    // lines.
    RunLoop::main().advance(0.2);
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events[1].rfind("fix ", 0), 0u);

    // off before the answer: no fix ever reaches the delegate, and the source is let go
    recorder->events.clear();
    source->pushFix(home, 2.0);
    map->setShowsUserLocation(true);
    RunLoop::main().advance(1.0);
    // Half way through the delay. The five seconds after it pass the moment at which the fix was
    // due.
    map->setShowsUserLocation(false);
    RunLoop::main().advance(5.0);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop"}));
    // Nothing pending means the request was cancelled at the source, not just ignored on arrival.
    EXPECT_EQ(source->pendingCount(), 0u);
}

TEST_F(MapViewTest, SwitchingOnTwiceAsksOnceAndAClearedDelegateHearsNothing) {
    map->setShowsUserLocation(true);
    map->setShowsUserLocation(true);
    RunLoop::main().runUntilIdle();
    // Nothing is queued yet, so the single request stays open and no answer follows the start.
    EXPECT_EQ(source->requestCount(), 1u);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));

    // the page left: its delegate is cleared before the fix comes
    map->setDelegate({});
    source->pushFix(home);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->events.size(), 1u);
    // the view still took the fix and keeps following the user while on
    EXPECT_TRUE(map->userLocation());
    EXPECT_TRUE(map->showsUserLocation());
    source->pushFix({24.49, 118.10});
    // The next ask comes one interval after the last; the extra 0.1 carries the clock past it.
    RunLoop::main().advance(map->locatingInterval() + 0.1);
    EXPECT_EQ(source->requestCount(), 2u);
}

TEST_F(MapViewTest, ADestroyedMapViewIsNeverCalledBack) {
    source->pushFix(home, 1.0);
    map->setShowsUserLocation(true);
    // Drops the view before the loop has run, so even the start, which is told from the loop, must
    // not arrive.
    map.reset();
    RunLoop::main().advance(2.0);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(source->pendingCount(), 0u);
}

// Marker views come from the delegate, which reuses them through the map's queue.
class Vendor : public Recorder, public MapViewViewForAnnotationDelegate {
public:
    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(const std::shared_ptr<MapView>& map,
                                                             const std::shared_ptr<Annotation>& a) override {
        // Answered before the queue is touched, so this annotation takes no waiting view.
        if (a->title() == "default") return nullptr;
        auto v = map->dequeueReusableAnnotationView("Station");
        if (v) {
            // The queue is asked by identifier only, so the view must be given its new annotation
            // here.
            v->setAnnotation(a);
            ++reused;
        } else {
            v = std::make_shared<AnnotationView>(a, "Station");
            v->setBounds(Rect(0, 0, 20, 20));
            ++made;
        }
        return v;
    }
    int made = 0, reused = 0;
};

std::shared_ptr<PointAnnotation> point(const std::string& title, double lat, double lon) {
    auto p = std::make_shared<PointAnnotation>();
    p->setTitle(title);
    p->setCoordinate({lat, lon});
    return p;
}

TEST_F(MapViewTest, RemovedMarkerViewsAreReusedForNewAnnotations) {
    auto vendor = std::make_shared<Vendor>();
    map->setDelegate(vendor);
    std::vector<std::shared_ptr<Annotation>> first = {point("a", 24.48, 118.09), point("b", 24.49, 118.09),
                                                      point("c", 24.47, 118.09)};
    map->addAnnotations(first);
    // Holding these keeps the old objects alive, so the pointer search below cannot match a new
    // view at a recycled address.
    std::vector<std::shared_ptr<AnnotationView>> views;
    for (auto& a : first) views.push_back(map->viewForAnnotation(a));
    EXPECT_EQ(vendor->made, 3);
    map->selectAnnotation(first[1], false);
    ASSERT_TRUE(views[1]->isSelected());

    map->removeAnnotations(map->annotations());
    EXPECT_TRUE(map->annotations().empty());
    EXPECT_TRUE(map->subviews().empty());
    EXPECT_EQ(map->reusableCount("Station"), 3u);

    auto d = point("d", 24.48, 118.10), e = point("e", 24.48, 118.11);
    map->addAnnotation(d);
    map->addAnnotation(e);
    EXPECT_EQ(vendor->made, 3);
    EXPECT_EQ(vendor->reused, 2);
    auto vd = map->viewForAnnotation(d);
    EXPECT_NE(std::find(views.begin(), views.end(), vd), views.end()) << "an old view object is reused";
    EXPECT_EQ(vd->annotation(), d);
    EXPECT_FALSE(vd->isSelected() || map->viewForAnnotation(e)->isSelected()) << "reuse forgets the selection";
    EXPECT_EQ(map->reusableCount("Station"), 1u);

    // a delegate that answers none gets the kit's pin
    auto def = point("default", 24.48, 118.09);
    map->addAnnotation(def);
    EXPECT_TRUE(std::dynamic_pointer_cast<PinAnnotationView>(map->viewForAnnotation(def)));
    // adding the same annotation twice keeps one
    map->addAnnotation(d);
    EXPECT_EQ(map->annotations().size(), 3u);
}

TEST_F(MapViewTest, MarkersSitWhereTheirCoordinatesProjectAndATapSelectsOnce) {
    map->setCenterCoordinate({24.48, 118.09}, true);
    map->setZoomLevel(16);
    auto centre = point("centre", 24.48, 118.09), north = point("north", 24.485, 118.09),
         east = point("east", 24.48, 118.095);
    map->addAnnotations({centre, north, east});
    auto vc = map->viewForAnnotation(centre);
    // the pin's point marks the coordinate: its view is lifted by half its height
    EXPECT_NEAR(vc->center().x, 160, 1e-6);
    // The map is 320 by 640, so its centre projects to (160, 320), and 12 is half of the pin's 24
    // points.
    EXPECT_NEAR(vc->center().y, 320 - 12, 1e-6);
    EXPECT_LT(map->viewForAnnotation(north)->center().y, vc->center().y);
    EXPECT_GT(map->viewForAnnotation(east)->center().x, vc->center().x);
    // zooming out brings them closer together
    double before = map->viewForAnnotation(east)->center().x - vc->center().x;
    map->setZoomLevel(15);
    // Each zoom level doubles the world's width. 0.005 degrees of longitude is about 233 points at
    // level 16 and 116.5 at level 15.
    EXPECT_NEAR(map->viewForAnnotation(east)->center().x - vc->center().x, before / 2, 1e-6);

    auto ve = map->viewForAnnotation(east);
    ve->handleTap({1, 1});
    // The second tap meets a marker that is already selected and must report nothing new.
    ve->handleTap({1, 1});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"select east"}));
    EXPECT_EQ(map->selectedAnnotations(), (std::vector<std::shared_ptr<Annotation>>{east}));
    map->deselectAnnotation(east, true);
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_FALSE(ve->isSelected());
    // a marker view that is not on this map selects nothing
    auto stray = std::make_shared<AnnotationView>(east, "x");
    // It carries an annotation that is on the map, so only the view itself gives it away.
    map->annotationViewTapped(stray);
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(MapViewTest, ZoomAndCentreRejectNonsense) {
    map->setZoomLevel(16);
    map->setZoomLevel(std::nan(""));
    // Not a number leaves the level as it was, whereas a number too large is brought down to the
    // limit of 19.
    EXPECT_EQ(map->zoomLevel(), 16);
    map->setZoomLevel(40);
    EXPECT_EQ(map->zoomLevel(), 19);
    map->setCenterCoordinate({30, 120});
    map->setCenterCoordinate({std::nan(""), 1});
    EXPECT_EQ(map->centerCoordinate(), (LocationCoordinate2D{30, 120}));
}

}  // namespace

// A person taps a marker by its title, as the driver and the program find it.
TEST_F(MapViewTest, APersonTapsAMarkerByItsTitle) {
    DeviceProfile::reset();
    // The key window is shared by the whole process, so it is cleared before and after.
    Window::resetKeyWindow();
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto page = std::make_shared<ViewController>();
    window->setRootViewController(page);
    map->setFrame(page->view()->bounds());
    page->view()->addSubview(map);
    map->setCenterCoordinate({24.48, 118.09}, false);
    map->setZoomLevel(16);
    map->addAnnotations({point("火车站", 24.48, 118.09), point("轮渡码头", 24.482, 118.092)});
    Driver driver;
    // This marker stands about 93 points right of the centre and 102 above it, well apart from the
    // other.
    ASSERT_TRUE(driver.tap("轮渡码头"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"select 轮渡码头"}));
    EXPECT_NE(driver.screenText().find("<轮渡码头 (selected)>"), std::string::npos) << driver.screenText();
    EXPECT_FALSE(driver.tap("没有的站"));
    Window::resetKeyWindow();
}

namespace {
// The coordinate whose projection falls on a point of the map (its own coordinates).
LocationCoordinate2D coordinateAt(const MapView& map, Point p) {
    // Inverse of the map's Web Mercator projection. The world is a square of 256 points at level
    // 0, doubled with each level: 16777216 points at 16.
    const double world = 256.0 * std::pow(2.0, map.zoomLevel());
    const LocationCoordinate2D c = map.centerCoordinate();
    const double lat = c.latitude * std::numbers::pi / 180.0;
    // Height on that square, counted down from its northern edge; the equator lies at world / 2.
    const double centreY = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * world;
    // Moves by the distance from the middle of the map, since that is where the centre coordinate
    // lies; smaller y is further north.
    const double y = centreY + p.y - map.bounds().height() / 2;
    // Undoes the two steps. On a 320 point wide map at level 16, x = 320 is 160 points off the
    // middle, or 160 * 360 / 16777216 = 0.00343 degrees east.
    return {std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y / world))) * 180.0 / std::numbers::pi,
            c.longitude + (p.x - map.bounds().width() / 2) * 360.0 / world};
}
}  // namespace

// A marker is listed and tapped by the rule of any control: whole where it is wholly seen,
// marked where part of it is hidden (under the navigation bar, off the screen's edge), not
// listed when none of it shows, and not tapped where too little of it shows to aim at.
TEST_F(MapViewTest, AMarkerIsListedAndTappedAsMuchAsItIsSeen) {
    struct Case {
        const char* title;
        double x, yBelowBar;  // where its pin's point stands: window x, points below the bar
        const char* listed;   // "" for not listed
        const char* whyNot;   // "" when the tap selects it
    };
    // A pin is 24 points high and stands on its point. At 5 below the bar, 19 points are covered
    // and 5 show; at -4 the whole pin is covered; at x = 320 the screen's edge cuts it, yet enough
    // shows to tap.
    const std::vector<Case> cases = {
        {"火车站", 160, 200, "<火车站>", ""},
        {"镇海路", 40, 5, "<镇海路> (partly hidden)",
         "is partly hidden under the navigation bar: too little of it shows to aim at"},
        {"轮渡码头", 100, -4, "", "lies under the navigation bar"},
        {"我的位置", 320, 300, "<我的位置> (partly hidden)", ""},
    };
    DeviceProfile::reset();
    Window::resetKeyWindow();
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto page = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(page);
    window->setRootViewController(nav);
    // Frames have to be settled before positions are converted between the page, the bar and the
    // window.
    window->layoutIfNeeded();
    // the map reaches up under the bar, as a page's full-screen map does
    const Point origin = page->view()->convertPointFromView(Point{0, 0}, nullptr);
    map->setFrame(Rect(origin.x, origin.y, window->bounds().width(), window->bounds().height()));
    page->view()->addSubview(map);
    // Centre and zoom come before the markers, because coordinateAt reads both.
    map->setCenterCoordinate({24.48, 118.09}, false);
    map->setZoomLevel(16);
    const Rect bar = nav->navigationBar()->convertRectToView(nav->navigationBar()->bounds(), nullptr);
    for (const auto& c : cases) {
        const Point at = map->convertPointFromView(Point{c.x, bar.maxY() + c.yBelowBar}, nullptr);
        map->addAnnotation(point(c.title, coordinateAt(*map, at).latitude, coordinateAt(*map, at).longitude));
    }
    Driver driver;
    // Read once before the first tap, since a tapped marker is listed as selected and would no
    // longer match.
    const std::string screen = driver.screenText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (*c.listed) {
            // The line break pins the end of the entry, so trailing words such as a selected mark
            // would fail.
            EXPECT_NE(screen.find(std::string(c.listed) + "\n"), std::string::npos) << screen;
            if (!std::string(c.listed).ends_with(Driver::kPartlyHidden)) {
                EXPECT_EQ(screen.find(std::string(c.listed) + Driver::kPartlyHidden), std::string::npos) << screen;
            }
        } else {
            EXPECT_EQ(screen.find(c.title), std::string::npos) << screen;
        }
        recorder->events.clear();
        // An empty reason begins with the terminating zero, so this expects success exactly when
        // no reason is given.
        EXPECT_EQ(driver.tap(c.title), !*c.whyNot);
        EXPECT_EQ(driver.takeWhyNot(), c.whyNot);
        EXPECT_EQ(recorder->events, *c.whyNot ? std::vector<std::string>{} : std::vector<std::string>{"select " + std::string(c.title)});
        // Each case starts with nothing selected, as a selected marker would not report again.
        for (const auto& a : map->selectedAnnotations()) map->deselectAnnotation(a, false);
    }
    Window::resetKeyWindow();
}
