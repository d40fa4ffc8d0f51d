#pragma once
// Base of the pages inside a module tab bar: it keeps the tab bar that last showed it and
// pushes and pops through that tab bar's navigation controller.

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "ui/BaseViewController.h"

namespace qy {

class BaseTabViewController : public BaseViewController {
    QY_CLASS(BaseTabViewController, BaseViewController)
public:
    using BaseViewController::BaseViewController;

    // The module tab bar shows this page.
    virtual void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar);
    // The stored tab bar, not the platform's container.
    std::shared_ptr<platform::TabBarController> tabBarController() const override { return m_tabBarController.lock(); }
    using BaseViewController::back;
    // back: (sender ignored) leaves the whole module section.
    virtual void back(const std::shared_ptr<platform::View>& sender);
    void pushViewController(std::shared_ptr<platform::ViewController> page);

private:
    // Not owned: the tab bar holds its pages, so owning it back would keep both alive forever.
    std::weak_ptr<platform::TabBarController> m_tabBarController;
};

}  // namespace qy
