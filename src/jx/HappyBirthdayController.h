#pragma once
// The greeting shown the first time the student's record tab shows on the student's birthday.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/ImageView.h"
#include "ui/BaseViewController.h"

namespace qy {

class HappyBirthdayController : public BaseViewController {
    QY_CLASS(HappyBirthdayController, BaseViewController)
public:
    void viewDidLoad() override;
    const std::shared_ptr<platform::ImageView>& image() const { return m_image; }

private:
    std::shared_ptr<platform::ImageView> m_image;
};

}  // namespace qy
