#pragma once
// A window: the root of a view tree on the screen. The key window is the one the user sees
// and touches; the driver, the screen dump and the renderer look at it. A window holds a
// root view controller whose view fills it; alerts, sheets, toasts and the busy indicator
// are ordinary subviews added on top.

#include <memory>

#include "platform/view/View.h"

namespace platform {

class ViewController;
class NavigationController;

class Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;
    std::string className() const override { return "UIWindow"; }
    std::shared_ptr<Window> asWindow() override;

    // The key window, or none before any window was made key.
    static std::shared_ptr<Window> keyWindow();
    // Makes this the key window, shows it, and brings its root page on screen (will/did
    // appear) when it was not already.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    bool isVisible() const { return m_visible; }

    std::shared_ptr<ViewController> rootViewController() const { return m_root; }
    // Replaces the root page: the old one leaves the screen (will/did disappear), the new
    // one's view fills the window below every overlay, and appears when the window shows.
    void setRootViewController(std::shared_ptr<ViewController> vc);
    // The page in front: from the root, following presented pages, the selected tab and the
    // top of a navigation stack. `stack` gets the navigation stack it is on (none for a page
    // presented alone). Alerts and sheets are the caller's to ask about (they are views).
    std::shared_ptr<ViewController> frontViewController(std::shared_ptr<NavigationController>* stack = nullptr) const;

    // Drops the key window (tests start from a clean screen).
    static void resetKeyWindow();

private:
    std::shared_ptr<ViewController> m_root;
    bool m_visible = false;
};

}  // namespace platform
