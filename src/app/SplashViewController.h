#pragma once
// The splash page, shown for three seconds at launch. Its look comes from its interface file.

#include "platform/view/Bindings.h"
#include "ui/BaseViewController.h"

namespace qy {

class ViewController : public BaseViewController {
    QY_CLASS(ViewController, BaseViewController)
public:
    std::shared_ptr<platform::View> getStateBarView() override { return nullptr; }
};

}  // namespace qy
