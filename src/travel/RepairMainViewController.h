#pragma once
// The repair section's tab bar: a company introduction and a service promise. Switching tabs
// changes neither its title nor tells the tab.

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseTableViewController.h"

namespace qy {

class RepairMainViewController : public BaseTableViewController, public platform::TabBarControllerDelegate {
    QY_CLASS(RepairMainViewController, BaseTableViewController)
public:
    void viewDidLoad() override;
};

}  // namespace qy
