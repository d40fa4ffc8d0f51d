/*
 * Adjusts the bar items of the tab bar controller's own navigation item. A missing controller,
 * item or custom view is passed over, so a tab page can call these helpers without checking first.
 */
#include "bus/BusTabBar.h"

#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationItem.h"

namespace qy::bus {

void setTabBarBackShown(const std::shared_ptr<platform::TabBarController>& tabBar, bool shown) {
    if (!tabBar) return;
    if (auto left = tabBar->navigationItem()->leftBarButtonItem())
        if (auto view = left->customView()) view->setHidden(!shown);
}

void removeTabBarRightItem(const std::shared_ptr<platform::TabBarController>& tabBar) {
    if (tabBar) tabBar->navigationItem()->setRightBarButtonItem(nullptr);
}

}  // namespace qy::bus
