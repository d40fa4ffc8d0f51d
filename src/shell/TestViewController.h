#pragma once
// A bare page with two buttons from its interface file; nothing in the app opens it.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/Button.h"
#include "platform/view/ViewController.h"

namespace qy {

class TestViewController : public platform::ViewController {
    QY_CLASS(TestViewController, platform::ViewController)
public:

    const std::shared_ptr<platform::Button>& btn1() const { return m_btn1; }
    const std::shared_ptr<platform::Button>& btn2() const { return m_btn2; }

private:
    std::shared_ptr<platform::Button> m_btn1;
    std::shared_ptr<platform::Button> m_btn2;
};

}  // namespace qy
