#pragma once
// The travel page: one picture under the navigation bar.

#include "platform/view/Bindings.h"
#include "ui/BaseViewController.h"

namespace qy {

class TravViewController : public BaseViewController {
    QY_CLASS(TravViewController, BaseViewController)
public:
    void viewDidLoad() override;
    void back() override;
};

}  // namespace qy
