#pragma once
// Small helpers the travel-service pages share.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "ui/BaseTabViewController.h"

namespace qy::travel {

// Pages taller than the 480-point screen the section was laid out for grow by the difference.
inline double extraHeight() { return platform::Screen::main().bounds().height() - 480.0; }

inline void grow(const std::shared_ptr<platform::View>& view, double by) {
    if (!view) return;
    platform::Rect f = view->frame();
    view->setFrame(platform::Rect(f.x(), f.y(), f.width(), f.height() + by));
}

// A text or number of a reply as text; anything else as empty text.
inline std::string textOf(const platform::Value& v) {
    return v.isText() || v.isNumber() ? v.stringValue() : std::string();
}

inline void popPage(platform::ViewController& page) {
    if (auto nav = page.navigationController()) nav->popViewController(true);
}

// Puts the tab page's back item (leaving the section) on the tab bar when it has no left
// button yet, and shows it.
void showBackOnTabBar(BaseTabViewController& page, const std::shared_ptr<platform::TabBarController>& tabBar);

}  // namespace qy::travel
