/*
 * Sets up a tab page that asks for no data: its tab bar item on construction, its own title on
 * loading, and the tab bar's title and back button on selection.
 */
#include "travel/MyRentViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(MyRentViewController) { return Table(); }

MyRentViewController::MyRentViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "我的", 0));
}

void MyRentViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("我的");
}

void MyRentViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    // The base class is still told of the selection when there is no tab bar.
    if (!tabBar) return;
    tabBar->setTitle("晴屿e旅-包车租车");
    showBackOnTabBar(*this, tabBar);
}

QY_REGISTER_VIEW_CONTROLLER(MyRentViewController)

}  // namespace qy
