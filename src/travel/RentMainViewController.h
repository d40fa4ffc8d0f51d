#pragma once
// The charter and rental section: a tab bar of "我的" and the vehicle types. Its pages are
// asked through the reply cache, so a second visit is answered from memory.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "ui/BaseTableViewController.h"

namespace qy {

class RentMainViewController : public BaseTableViewController, public platform::TabBarControllerDidSelect {
    QY_CLASS(RentMainViewController, BaseTableViewController)
public:
    void viewDidLoad() override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;
};

}  // namespace qy
