#pragma once
// Small helpers the bus section's tab pages share.

#include <memory>

#include "platform/view/TabBarController.h"

namespace qy::bus {

// Shows or hides the tab bar's left bar item (the back button) as a tab page asks.
void setTabBarBackShown(const std::shared_ptr<platform::TabBarController>& tabBar, bool shown);
// Removes the tab bar's right bar item (the nearby map's close button).
void removeTabBarRightItem(const std::shared_ptr<platform::TabBarController>& tabBar);

}  // namespace qy::bus
