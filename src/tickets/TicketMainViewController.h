#pragma once
// The coach-ticket section: a tab bar with the ticket search page and my tickets.

#include "platform/view/Bindings.h"
#include "ui/BaseTableViewController.h"

namespace qy {

class TicketMainViewController : public BaseTableViewController, public platform::TabBarControllerDidSelect {
    QY_CLASS(TicketMainViewController, BaseTableViewController)
public:
    TicketMainViewController() = default;

    void viewDidLoad() override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;
};

}  // namespace qy
