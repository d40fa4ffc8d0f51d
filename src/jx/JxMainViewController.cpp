/*
 * Builds the section's tabs from a list of class names chosen by the student's training stage,
 * then becomes the tab bar's delegate. Each later tab change passes through showing(), which
 * notifies the page and copies its title.
 */
#include "jx/JxMainViewController.h"

#include "jx/TrainingStage.h"
#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "ui/BaseTabViewController.h"

namespace qy {

using namespace platform;

QY_BINDINGS(JxMainViewController) { return Table(); }

// The bookings list sits at index 2 with booking and at index 1 without it, so code that switches
// tabs by number must use the same flag.
std::vector<std::string> JxMainViewController::tabClassNames(bool withBooking) {
    if (withBooking) return {"MyInfoViewController", "JxYyViewController", "JxYyQueryViewController", "JxMoreViewController"};
    return {"MyInfoViewController", "JxYyQueryViewController", "JxMoreViewController"};
}

void JxMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    setTitle("我的信息");

    std::vector<std::shared_ptr<ViewController>> pages;
    for (const auto& name : tabClassNames(stageAllowsBooking(jxTrainingStage()))) {
        // Each page makes its own tab item when it is created.
        if (auto page = ClassRegistry::shared().createViewController(name))
            pages.push_back(page);
        else
            Log::debug("jx", "no tab page " + name);
    }
    setViewControllers(std::move(pages));

    auto self = std::static_pointer_cast<JxMainViewController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(self));
    if (!viewControllers().empty()) {
        // No tap announces the first tab, so it is told directly; the title set above already fits
        // it.
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(viewControllers().front())) first->onSelected(self);
    }
}

void JxMainViewController::tabBarControllerDidSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) {
    showing(vc);
}

void JxMainViewController::showing(const std::shared_ptr<ViewController>& page) {
    if (!page) return;
    if (auto tab = std::dynamic_pointer_cast<BaseTabViewController>(page))
        tab->onSelected(std::static_pointer_cast<TabBarController>(shared_from_this()));
    // Read after onSelected(), so a title the page changes while being told is the one shown.
    setTitle(page->title());
}

QY_REGISTER_VIEW_CONTROLLER(JxMainViewController)

}  // namespace qy
