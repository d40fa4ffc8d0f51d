/*
 * Builds the rental section's tab bar from pages created by class name and keeps its title in step
 * with the chosen tab. viewDidLoad installs the pages, makes the controller its own delegate and
 * announces the first tab by hand; later choices come through tabBarControllerDidSelect. Both ways
 * end in the page's onSelected, which may replace the title, so the plain title is set first.
 */
#include "travel/RentMainViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(RentMainViewController) { return Table(); }

void RentMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    std::vector<std::shared_ptr<ViewController>> pages;
    // A name the registry cannot create is left out, and the section opens with the tabs that
    // remain.
    for (const char* name : {"MyRentViewController", "BusTypeViewController"})
        if (auto page = ClassRegistry::shared().createViewController(name)) pages.push_back(page);
    setViewControllers(std::move(pages));
    auto self = std::static_pointer_cast<RentMainViewController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(self));
    setTitle("我的");
    if (!viewControllers().empty())
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(viewControllers().front())) first->onSelected(self);
}

void RentMainViewController::tabBarControllerDidSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    setTitle(vc->title());
    if (auto tab = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        tab->onSelected(std::static_pointer_cast<TabBarController>(shared_from_this()));
}

QY_REGISTER_VIEW_CONTROLLER(RentMainViewController)

}  // namespace qy
