/*
 * Gives the tab its title and bar item in the constructor, so both are there once the page is
 * created, before its view loads.
 */
#include "travel/ServiceViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(ServiceViewController) { return Table(); }

ServiceViewController::ServiceViewController() {
    setTitle("服务承诺");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", "服务承诺", 1));
}

QY_REGISTER_VIEW_CONTROLLER(ServiceViewController)

}  // namespace qy
