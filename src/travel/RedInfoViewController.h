#pragma once
// The first welfare tab, "晴屿公益". No tab bar of the app lists the welfare tabs, so each
// also stands alone.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class RedInfoViewController : public BaseTabViewController {
    QY_CLASS(RedInfoViewController, BaseTabViewController)
public:
    RedInfoViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

}  // namespace qy
