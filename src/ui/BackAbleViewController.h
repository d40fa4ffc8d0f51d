#pragma once
// A page whose back button pops it through back:.

#include "ui/BaseViewController.h"

namespace qy {

class BackAbleViewController : public BaseViewController {
public:
    using BaseViewController::BaseViewController;
    std::string className() const override { return "BackAbleViewController"; }
    void viewDidLoad() override;
    using BaseViewController::back;
    // back: (sender ignored) pops this page.
    virtual void back(const std::shared_ptr<platform::View>& sender);
};

}  // namespace qy
