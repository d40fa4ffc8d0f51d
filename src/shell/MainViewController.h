#pragma once
// The home screen (placeholder until its tiles are built).

#include "ui/BaseViewController.h"

namespace qy {

class MainViewController : public BaseViewController {
public:
    MainViewController() : BaseViewController("MainViewController") {}
    std::string className() const override { return "MainViewController"; }
    void viewDidLoad() override;
};

}  // namespace qy
