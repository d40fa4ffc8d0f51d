#pragma once
// The welfare tab "晴屿活动": its content is its interface file.

#include "platform/view/Bindings.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class ActViewController : public BaseTabViewController {
    QY_CLASS(ActViewController, BaseTabViewController)
public:
    ActViewController();
};

}  // namespace qy
