/*
 * Builds the ticket section's tab bar from pages created by class name, and passes each later tab
 * selection on to the chosen page.
 */
#include "tickets/TicketMainViewController.h"

#include "platform/view/ClassRegistry.h"
#include "ui/BaseTabViewController.h"

namespace qy {

using namespace platform;

void TicketMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    auto& registry = ClassRegistry::shared();
    std::vector<std::shared_ptr<ViewController>> tabs;
    // The names must match the registered classes; one that yields no page is left out and the bar
    // has a tab less.
    for (const char* name : {"SearchTicViewController", "MyTicketViewController"})
        if (auto tab = registry.createViewController(name)) tabs.push_back(tab);
    setViewControllers(tabs);
    setTitle("我的");
    auto self = std::dynamic_pointer_cast<TicketMainViewController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(self));
    // The delegate is set only after the tabs, so the first page is told of its opening selection
    // here.
    if (!tabs.empty())
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(tabs.front())) first->onSelected(self);
}

void TicketMainViewController::tabBarControllerDidSelect(TabBarController&, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    // Set before onSelected, because a page may replace the title there, as MyTicketViewController
    // does.
    setTitle(vc->title());
    if (auto page = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        page->onSelected(std::dynamic_pointer_cast<TabBarController>(shared_from_this()));
}

QY_BINDINGS(TicketMainViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(TicketMainViewController)

}  // namespace qy
