#pragma once
// The splash page, shown for three seconds at launch. Its look comes from its interface file.

#include "ui/BaseViewController.h"

namespace qy {

class ViewController : public BaseViewController {
public:
    ViewController() : BaseViewController("ViewController") {}
    std::string className() const override { return "ViewController"; }
    std::shared_ptr<platform::View> getStateBarView() override { return nullptr; }
};

}  // namespace qy
