#pragma once
// The repair section's service promise: its content is its interface file.

#include "platform/view/Bindings.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class ServiceViewController : public BaseTabViewController {
    QY_CLASS(ServiceViewController, BaseTabViewController)
public:
    ServiceViewController();
};

}  // namespace qy
