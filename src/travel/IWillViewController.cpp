/*
 * Gives a tab page without outlets or actions its tab bar item, passing one picture for both
 * images, and registers the class.
 */
#include "travel/IWillViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(IWillViewController) { return Table(); }

IWillViewController::IWillViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_part_rd.png", "welfare_part_rd.png", "我要参加", 2));
}

QY_REGISTER_VIEW_CONTROLLER(IWillViewController)

}  // namespace qy
