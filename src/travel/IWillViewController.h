#pragma once
// The welfare tab "我要参加": its content is its interface file.

#include "platform/view/Bindings.h"
#include "ui/BaseTabViewController.h"

namespace qy {

class IWillViewController : public BaseTabViewController {
    QY_CLASS(IWillViewController, BaseTabViewController)
public:
    IWillViewController();
};

}  // namespace qy
