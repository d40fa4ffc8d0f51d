#pragma once
// A clean screen for each test: the virtual clock, no key window, a fresh application, and a
// window of the default device made key. Pages built for a test record their lifecycle.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/Driver.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

namespace viewctl {

class ViewCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>());
        platform::DeviceProfile::reset();
        platform::Window::resetKeyWindow();
        platform::Application::shared().reset();
        platform::NavigationBar::resetAppearance();
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (HasFailure()) std::cout << "screen:\n" << driver.screenText();
        platform::Window::resetKeyWindow();
        platform::RunLoop::main().reset();
    }
    std::shared_ptr<platform::Window> window;
    platform::Driver driver;
};

// A page that writes its lifecycle into a shared log as "name:event".
class LoggingPage : public platform::ViewController {
public:
    LoggingPage(std::string name, std::shared_ptr<std::vector<std::string>> log) : m_name(std::move(name)), m_log(std::move(log)) {
        setTitle(m_name);
    }
    void viewDidLoad() override { add("load"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    void didReceiveMemoryWarning() override { add("memoryWarning"); }

private:
    void add(const std::string& e) { m_log->push_back(m_name + ":" + e); }
    std::string m_name;
    std::shared_ptr<std::vector<std::string>> m_log;
};

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace viewctl
