/*
 * Sets up a welfare tab: the constructor supplies the bar item, viewDidLoad the page title, and
 * onSelected puts the same title and a back button on the tab bar, doing neither when no tab bar
 * is given.
 */
#include "travel/RedInfoViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(RedInfoViewController) { return Table(); }

RedInfoViewController::RedInfoViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_wel_rd.png", "welfare_wel_rd.png", "晴屿公益", 0));
}

void RedInfoViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("晴屿公益");
}

void RedInfoViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("晴屿公益");
    showBackOnTabBar(*this, tabBar);
}

QY_REGISTER_VIEW_CONTROLLER(RedInfoViewController)

}  // namespace qy
