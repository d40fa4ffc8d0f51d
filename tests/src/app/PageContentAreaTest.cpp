// Pages whose interface files (or layout code) once placed their content below a bar they drew
// under: opened on the app's stack on both screen sizes and systems, what they show starts at
// the top of the area they are given, lies inside it, and no opaque view drawn later covers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/view/NavigationBar.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Button.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ScrollView.h"
#include "platform/view/TableView.h"
#include "platform/view/TextField.h"
#include "platform/view/WebView.h"
#include "tests/harness/AppTest.h"
#include "ui/BaseViewController.h"

namespace qy {
namespace {

using namespace platform;

// Compares what a page draws with the area it was given. collect() lists the visible content with
// frames in the page's coordinates, coverOf() looks for something drawn over an entry, and
// describe() words the failure.
class PageContentAreaTest : public testing::AppTest {
protected:
    struct Shown {
        std::shared_ptr<View> view;
        Rect frame;  // in the page's view
    };

    // Decides what counts as content. Plain containers don't, nor do labels without text or image
    // views without an image; otherwise an empty view at the top could hide a blank band there.
    static bool shows(const View& v) {
        if (v.isHidden() || v.alpha() <= 0) return false;
        if (v.frame().width() <= 0 || v.frame().height() <= 0) return false;
        if (auto label = dynamic_cast<const Label*>(&v)) return !label->text().empty();
        return dynamic_cast<const Button*>(&v) || dynamic_cast<const TextField*>(&v) ||
               dynamic_cast<const TableView*>(&v) || dynamic_cast<const WebView*>(&v) ||
               (dynamic_cast<const ImageView*>(&v) && static_cast<const ImageView&>(v).image());
    }
    // A faint background is enough: an alpha of 0.1 counts, and so does a pattern. What the view
    // draws over its background isn't looked at.
    static bool opaque(const View& v) {
        return v.backgroundColor().a > 0 || v.backgroundColor().pattern;
    }

    // What the page shows as a person first sees it: rows of a table are the table's.
    static void collect(const std::shared_ptr<View>& v, const std::shared_ptr<View>& page, std::vector<Shown>& out) {
        // Ends the walk for the whole branch, as a hidden or fully transparent view takes its
        // subviews with it.
        if (v->isHidden() || v->alpha() <= 0) return;
        // The page's own view is passed over, being the area itself. Converting to its coordinates
        // lets views from different depths be compared.
        if (v != page && shows(*v)) out.push_back({v, v->convertRectToView(v->bounds(), page.get())});
        // Placed after the push, so a table or web view is itself listed but its inside is not;
        // rows may run past the area and scroll.
        if (dynamic_cast<const TableView*>(v.get()) || dynamic_cast<const WebView*>(v.get())) return;
        for (const auto& sub : v->subviews()) collect(sub, page, out);
    }

    // The first opaque view drawn after `v` (or after one of its ancestors below the page)
    // that overlaps it.
    static std::shared_ptr<View> coverOf(const Shown& s, const std::shared_ptr<View>& page) {
        // Later siblings are drawn over earlier ones, and whatever covers an ancestor covers the
        // view too. So the search is repeated at each level up to the page.
        for (auto at = s.view; at && at != page; at = at->superview()) {
            auto parent = at->superview();
            if (!parent) break;
            const auto& siblings = parent->subviews();
            auto it = std::find(siblings.begin(), siblings.end(), at);
            // The first step moves past the view itself; siblings before it are drawn beneath it
            // and can't cover it.
            for (++it; it != siblings.end(); ++it) {
                const auto& other = *it;
                // A sibling is judged by its own background; its subviews aren't searched.
                if (other->isHidden() || other->alpha() <= 0 || !opaque(*other)) continue;
                const Rect overlap = other->convertRectToView(other->bounds(), page.get()).intersection(s.frame);
                // The shared area must exceed 0.5 square points, so edges that meet through
                // rounding are let go: 320 by 0.001 gives 0.32, while 320 by 1 is a cover.
                if (overlap.width() * overlap.height() > 0.5) return other;
            }
        }
        return nullptr;
    }

    // Cuts positions to whole points: a frame from 10.6 to 31.2 reads "10..31".
    static std::string describe(const std::shared_ptr<View>& v, const Rect& f) {
        std::string what = v->className();
        if (auto label = std::dynamic_pointer_cast<Label>(v)) what += " " + label->text();
        if (auto button = std::dynamic_pointer_cast<Button>(v)) what += " " + button->titleForState(StateNormal).value_or("");
        return what + " at y " + std::to_string(int(f.y())) + ".." + std::to_string(int(f.maxY()));
    }
};

// Opens each page on each of four devices and checks each visible piece of content. The app is
// launched anew per device, while the pages of one device take turns on the same stack.
TEST_F(PageContentAreaTest, ContentStartsAtTheTopOfTheAreaLiesInsideItAndIsNotCovered) {
    const char* pages[] = {"FanganViewController", "GpsViewController",      "TravViewController",
                           "AboutViewController",  "newLoginViewController", "forgetPasswordViewController",
                           "BookOrderViewController", "BusPjViewController"};
    struct Device {
        double height;
        const char* version;
    } devices[] = {{480, "7.1"}, {568, "7.1"}, {480, "6.1"}, {568, "6.1"}};
    for (const auto& d : devices) {
        // The order matters: state is cleared, then the device set, then the app launched, so that
        // it starts up on that screen and system.
        testing::resetAppState(home());
        auto profile = DeviceProfile::current();
        profile.screenHeight = d.height;
        profile.systemVersion = d.version;
        DeviceProfile::setCurrent(profile);
        launch();
        auto nav = driver().frontNavigationController();
        ASSERT_NE(nav, nullptr);
        for (const char* name : pages) {
            SCOPED_TRACE(std::string(name) + " on 320x" + std::to_string(int(d.height)) + " system " + d.version);
            auto page = ClassRegistry::shared().createViewController(name, name);
            ASSERT_NE(page, nullptr);
            nav->pushViewController(page, false);
            RunLoop::main().runUntilIdle();
            auto root = page->view();
            // The area runs from 64 to the screen's foot, so it is 416 high on the 480 screen and
            // 504 on the 568 one. The checks below measure against it.
            ASSERT_EQ(root->convertRectToView(root->bounds(), nullptr), Rect(0, 64, 320, d.height - 64));

            std::vector<Shown> shown;
            collect(root, root, shown);
            ASSERT_FALSE(shown.empty());
            // a page's background picture fills its area, no more
            if (auto base = std::dynamic_pointer_cast<BaseViewController>(page); base && base->imageView()) {
                const Rect f = base->imageView()->convertRectToView(base->imageView()->bounds(), root.get());
                EXPECT_EQ(f.y(), 0);
                EXPECT_LE(f.maxY(), root->bounds().height() + 0.01) << "the background reaches past the area's foot";
            }
            // Starts at the area's foot and shrinks to the smallest y found, which may be 20 at
            // most.
            double top = root->bounds().height();
            for (const auto& s : shown) {
                const std::string what = describe(s.view, s.frame);
                top = std::min(top, s.frame.y());
                EXPECT_GE(s.frame.y(), 0) << what << " starts above the page's area";
                EXPECT_LE(s.frame.maxY(), root->bounds().height() + 0.01) << what << " is cut by the area's foot";
                if (auto cover = coverOf(s, root)) {
                    ADD_FAILURE() << what << " lies under "
                                  << describe(cover, cover->convertRectToView(cover->bounds(), root.get()));
                }
            }
            EXPECT_LE(top, 20) << "an empty band at the top of the area";
            nav->popViewController(false);
            RunLoop::main().runUntilIdle();
        }
    }
}

// The app's bar is blue: its title and the system's back button (pages with no back item of
// their own) are white on it, on both systems.
TEST_F(PageContentAreaTest, TheSystemBackButtonAndTheTitleAreWhiteOnTheBlueBar) {
    for (const char* version : {"6.1", "7.1"}) {
        testing::resetAppState(home());
        auto profile = DeviceProfile::current();
        profile.systemVersion = version;
        DeviceProfile::setCurrent(profile);
        launch();
        auto nav = driver().frontNavigationController();
        ASSERT_NE(nav, nullptr);
        for (const char* name : {"TicketMainViewController", "TestViewController"}) {
            SCOPED_TRACE(std::string(name) + " on system " + version);
            auto page = ClassRegistry::shared().createViewController(name, name);
            ASSERT_NE(page, nullptr);
            nav->pushViewController(page, false);
            RunLoop::main().runUntilIdle();
            auto bar = nav->navigationBar();
            // Null when the bar has no back button or one of another class; the failure then
            // prints the screen's text.
            auto back = std::dynamic_pointer_cast<Button>(bar->backButtonView());
            ASSERT_TRUE(back) << driver().screenText();
            EXPECT_EQ(back->currentTitleColor(), Color::white());
            EXPECT_EQ(bar->titleTextColor(), Color::white());
            nav->popViewController(false);
            RunLoop::main().runUntilIdle();
        }
    }
}

}  // namespace
}  // namespace qy
