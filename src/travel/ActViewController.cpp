/*
 * Gives the activities page its tab item, with the same picture passed for both states, and
 * registers the class so it can be created by name.
 */
#include "travel/ActViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(ActViewController) { return Table(); }

ActViewController::ActViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_act_rd.png", "welfare_act_rd.png", "晴屿活动", 1));
}

QY_REGISTER_VIEW_CONTROLLER(ActViewController)

}  // namespace qy
