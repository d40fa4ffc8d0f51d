#pragma once
// The tab bar of the driving-school section: the student's information, lesson booking (only
// in the stages that book lessons), the bookings list and the more tab. The tabs are fixed
// when it loads; it takes over the title of the tab shown.

#include <memory>
#include <string>
#include <vector>

#include "platform/view/Bindings.h"
#include "ui/BaseTableViewController.h"

namespace qy {

class JxMainViewController : public BaseTableViewController, public platform::TabBarControllerDidSelect {
    QY_CLASS(JxMainViewController, BaseTableViewController)
public:
    // The tabs in order; the booking tab is left out for stages that do not book. The
    // information page switches to the bookings tab by its place in this order.
    static std::vector<std::string> tabClassNames(bool withBooking);


    void viewDidLoad() override;
    void tabBarControllerDidSelect(platform::TabBarController& tbc, const std::shared_ptr<platform::ViewController>& vc) override;

private:
    // Tells a tab page it is shown (when it is one that wants to know) and takes its title.
    void showing(const std::shared_ptr<platform::ViewController>& page);
};

}  // namespace qy
