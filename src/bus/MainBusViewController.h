#pragma once
// The city-bus section: a tab bar of the search, nearby, favourites and more pages. The
// pages that keep the tab bar (search, nearby, more) are told when they are chosen and lend
// it their title; pages they open go on the navigation stack that holds the tab bar.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "ui/BaseTableViewController.h"

namespace qy {

class MainBusViewController : public BaseTableViewController, public platform::TabBarControllerDidSelect {
    QY_CLASS(MainBusViewController, BaseTableViewController)
public:

    void viewDidLoad() override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc,
                                   const std::shared_ptr<platform::ViewController>& vc) override;
};

}  // namespace qy
