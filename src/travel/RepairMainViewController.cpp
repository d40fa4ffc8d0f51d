/*
 * Creates the two tabs by class name, makes the bar its own delegate, and then tells the first tab
 * that it is selected.
 */
#include "travel/RepairMainViewController.h"

#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(RepairMainViewController) { return Table(); }

void RepairMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    std::vector<std::shared_ptr<ViewController>> pages;
    for (const char* name : {"InfoViewController", "ServiceViewController"})
        if (auto page = ClassRegistry::shared().createViewController(name)) pages.push_back(page);
    setViewControllers(std::move(pages));
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(std::static_pointer_cast<RepairMainViewController>(shared_from_this())));
    // Set before onSelected on purpose: the selected tab may give the bar a title of its own,
    // which this line would overwrite if it came later.
    setTitle("我的");
    if (!viewControllers().empty())
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(viewControllers().front()))
            first->onSelected(std::static_pointer_cast<TabBarController>(shared_from_this()));
}

QY_REGISTER_VIEW_CONTROLLER(RepairMainViewController)

}  // namespace qy
