#pragma once
// A bare page with two buttons from its interface file; nothing in the app opens it.

#include <memory>
#include <string>

#include "platform/view/Button.h"
#include "platform/view/ViewController.h"

namespace qy {

class TestViewController : public platform::ViewController {
public:
    TestViewController() : platform::ViewController("TestViewController") {}
    std::string className() const override { return "TestViewController"; }

    const std::shared_ptr<platform::Button>& btn1() const { return m_btn1; }
    const std::shared_ptr<platform::Button>& btn2() const { return m_btn2; }

    bool bindOutlet(const std::string& name, const std::shared_ptr<platform::View>& view) override;

private:
    std::shared_ptr<platform::Button> m_btn1;
    std::shared_ptr<platform::Button> m_btn2;
};

}  // namespace qy
