#pragma once
// What a finger can bring into sight: the part of a view a person sees whole (inside the
// window and every view that clips it, below the navigation bar and above the tab bar), and
// drags that start on a list until one of its rows stands there.

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/core/DeviceProfile.h"
#include "platform/view/Driver.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/Screen.h"
#include "platform/view/TabBar.h"
#include "platform/view/TableView.h"
#include "platform/view/Window.h"

namespace qy::testing {

// The phone's screen becomes `height` points high, with the app's window on it (the pages on
// screen follow their views' autoresizing, as they do when the app starts on that phone).
inline void useScreenHeight(const platform::Driver& driver, double height) {
    auto d = platform::DeviceProfile::current();
    d.screenHeight = height;
    platform::DeviceProfile::setCurrent(d);
    if (auto win = driver.window()) win->setFrame(platform::Screen::main().bounds());
}

// The part of the window a page's content is seen in: below a navigation bar in sight and
// above a tab bar in sight.
inline platform::Rect contentArea(const platform::Driver& driver) {
    auto win = driver.window();
    if (!win) return {};
    platform::Rect screen = win->bounds();
    double top = 0, bottom = screen.height();
    for (auto& v : driver.visibleViews()) {
        const bool nav = std::dynamic_pointer_cast<platform::NavigationBar>(v) != nullptr;
        if (!nav && !std::dynamic_pointer_cast<platform::TabBar>(v)) continue;
        platform::Rect f = v->convertRectToView(v->bounds(), nullptr);
        if (nav) top = std::max(top, f.maxY());
        else bottom = std::min(bottom, f.minY());
    }
    return platform::Rect(0, top, screen.width(), std::max(0.0, bottom - top));
}

// Whether `r` (in `view`'s coordinates) is seen whole: inside the content area and every
// ancestor that clips what it holds.
inline bool seenWhole(const platform::Driver& driver, const platform::View& view, platform::Rect r) {
    const platform::Rect onScreen = view.convertRectToView(r, nullptr);
    platform::Rect seen = contentArea(driver);
    for (auto p = view.superview(); p; p = p->superview())
        if (p->clipsSubviews()) seen = seen.intersection(p->convertRectToView(p->bounds(), nullptr));
    if (view.clipsSubviews()) seen = seen.intersection(view.convertRectToView(view.bounds(), nullptr));
    constexpr double slack = 0.5;
    return onScreen.height() > 0 && onScreen.minX() >= seen.minX() - slack && onScreen.maxX() <= seen.maxX() + slack &&
           onScreen.minY() >= seen.minY() - slack && onScreen.maxY() <= seen.maxY() + slack;
}

// Drags upward, each drag starting on `start` (the list, or a row of it), until `inSight`
// holds; at most `drags` drags. Answers whether `inSight` holds.
inline bool dragUpUntil(platform::Driver& driver, const std::function<std::shared_ptr<platform::View>()>& start,
                        const std::function<bool()>& inSight, int drags = 200) {
    for (int i = 0; i < drags && !inSight(); ++i) {
        auto from = start();
        if (!from || !driver.pan(from, platform::Point{0, -200}, 6)) return false;
        driver.advance(0.5);
    }
    return inSight();
}

// Drags that start on the table until its last row is seen whole.
inline bool dragToLastRow(platform::Driver& driver, const std::shared_ptr<platform::TableView>& table, int section = 0) {
    auto last = [&] { return platform::IndexPath{section, table->numberOfRowsInSection(section) - 1}; };
    return dragUpUntil(
        driver, [&] { return std::static_pointer_cast<platform::View>(table); },
        [&] { return table->numberOfRowsInSection(section) > 0 && seenWhole(driver, *table, table->rectForRow(last())); });
}

}  // namespace qy::testing
