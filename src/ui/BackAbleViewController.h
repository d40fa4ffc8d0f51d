#pragma once
// A page whose back button pops it through back:.

#include "ui/BaseViewController.h"
#include "platform/view/Bindings.h"

namespace qy {

class BackAbleViewController : public BaseViewController {
    QY_CLASS(BackAbleViewController, BaseViewController)
public:
    using BaseViewController::BaseViewController;
    void viewDidLoad() override;
    using BaseViewController::back;
    // back: (sender ignored) pops this page.
    virtual void back(const std::shared_ptr<platform::View>& sender);
};

}  // namespace qy
