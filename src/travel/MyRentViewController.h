#pragma once
// The charter and rental section's first tab, "我的": its content is its interface file.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class MyRentViewController : public BaseTabViewController {
    QY_CLASS(MyRentViewController, BaseTabViewController)
public:
    MyRentViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

}  // namespace qy
