/*
 * Routes a tab page's navigation through the tab bar that last selected it. Until onSelected has
 * run, or once that tab bar is gone, back and pushViewController do nothing.
 */
#include "ui/BaseTabViewController.h"

#include "platform/view/NavigationController.h"

namespace qy {

QY_BINDINGS(BaseTabViewController) { return Table(); }

void BaseTabViewController::onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) {
    m_tabBarController = tabBar;
}

void BaseTabViewController::back(const std::shared_ptr<platform::View>&) {
    auto tabBar = m_tabBarController.lock();
    if (!tabBar) return;
    // Pops everything above the root of the stack that holds the tab bar, not just one page.
    if (auto nav = tabBar->navigationController()) nav->popToRootViewController(true);
}

void BaseTabViewController::pushViewController(std::shared_ptr<platform::ViewController> page) {
    auto tabBar = m_tabBarController.lock();
    if (!tabBar || !page) return;
    if (auto nav = tabBar->navigationController()) nav->pushViewController(std::move(page), true);
}

}  // namespace qy
