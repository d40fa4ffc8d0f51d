/*
 * Sets up a mostly fixed tab page: its tab bar item on construction, its title on loading, and the
 * tab bar's title and back button on selection.
 */
#include "travel/InfoViewController.h"

#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "travel/TravelPageHelpers.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(InfoViewController) { return Table(); }

InfoViewController::InfoViewController() {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "公司介绍", 0));
}

void InfoViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("公司介绍");
    // The frame is only written to the log; nothing is moved, and a page without an image view
    // skips this.
    if (auto background = imageView()) {
        const Rect f = background->frame();
        Log::debug("repair", "background frame " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
                                 std::to_string(f.width()) + "x" + std::to_string(f.height()));
    }
}

void InfoViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    // This heads the tab bar and differs from the page's own title set in viewDidLoad.
    tabBar->setTitle("晴屿e修");
    showBackOnTabBar(*this, tabBar);
}

QY_REGISTER_VIEW_CONTROLLER(InfoViewController)

}  // namespace qy
