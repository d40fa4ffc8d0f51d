#include "ui/BaseTabViewController.h"

#include "platform/view/NavigationController.h"

namespace qy {

void BaseTabViewController::onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) {
    m_tabBarController = tabBar;
}

void BaseTabViewController::back(const std::shared_ptr<platform::View>&) {
    if (!m_tabBarController) return;
    if (auto nav = m_tabBarController->navigationController()) nav->popToRootViewController(true);
}

void BaseTabViewController::pushViewController(std::shared_ptr<platform::ViewController> page) {
    if (!m_tabBarController || !page) return;
    if (auto nav = m_tabBarController->navigationController()) nav->pushViewController(std::move(page), true);
}

}  // namespace qy
