/*
 * Builds the tab pages by name, installs them in a fixed order and passes each later choice of a
 * tab on to the chosen page. The section's own title follows that page.
 */
#include "bus/MainBusViewController.h"

#include "platform/view/ClassRegistry.h"
#include "ui/BaseTabViewController.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

void MainBusViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    auto& registry = ClassRegistry::shared();
    auto search = registry.createViewController("SearchViewController");
    setTitle("公交查询");
    auto nearBy = registry.createViewController("NearByViewController");
    auto favourites = registry.createViewController("ShoucangController");
    auto more = QyLang::loadNib("MoreViewController");
    std::vector<std::shared_ptr<ViewController>> pages;
    // A page that could not be created is left out, which moves the later tabs up by one.
    for (auto& p : {search, nearBy, favourites, more})
        if (p) pages.push_back(p);
    setViewControllers(std::move(pages));
    auto self = std::static_pointer_cast<MainBusViewController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(std::static_pointer_cast<TabBarControllerDelegate>(self)));
    // The first page is told by hand, because the delegate is set only after the pages are in
    // place.
    if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(search)) first->onSelected(self);
}

void MainBusViewController::tabBarControllerDidSelect(TabBarController& tbc, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    // A page of another type is not notified but still lends its title.
    if (auto page = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        page->onSelected(std::static_pointer_cast<TabBarController>(tbc.shared_from_this()));
    setTitle(vc->title());
}

QY_BINDINGS(MainBusViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(MainBusViewController)

}  // namespace qy
