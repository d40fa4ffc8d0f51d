#include "shell/TestViewController.h"

#include "platform/view/ClassRegistry.h"

namespace qy {

bool TestViewController::bindOutlet(const std::string& name, const std::shared_ptr<platform::View>& view) {
    if (name == "btn1") {
        m_btn1 = std::dynamic_pointer_cast<platform::Button>(view);
        return true;
    }
    if (name == "btn2") {
        m_btn2 = std::dynamic_pointer_cast<platform::Button>(view);
        return true;
    }
    return platform::ViewController::bindOutlet(name, view);
}

QY_REGISTER_VIEW_CONTROLLER(TestViewController)

}  // namespace qy
