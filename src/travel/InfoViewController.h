#pragma once
// The repair section's company introduction: its content is its interface file.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class InfoViewController : public BaseTabViewController {
    QY_CLASS(InfoViewController, BaseTabViewController)
public:
    InfoViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

}  // namespace qy
