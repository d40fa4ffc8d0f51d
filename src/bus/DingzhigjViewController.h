#pragma once
// The customised-bus page: a bus page no page of the app opens (the program's `open`
// reaches it).

#include "platform/view/Bindings.h"
#include "ui/BaseViewController.h"

namespace qy {

class DingzhigjViewController : public BaseViewController {
    QY_CLASS(DingzhigjViewController, BaseViewController)
public:
    void viewDidLoad() override;
};

}  // namespace qy
