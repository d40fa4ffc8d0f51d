#pragma once
// The navigation stack. Pushing and popping run the appearance calls at once (an animated
// change completes within the call, like a non-animated one) in this order: the incoming
// page's will-appear, the outgoing page's will-disappear, then the outgoing did-disappear
// and the incoming did-appear. A page's view is loaded during its push.
//
// The navigation bar lies 20 points below the top (under the status bar), 44 high. The page
// on top gets the content area: the rest of the controller view below the status bar and the
// navigation bar (below the status bar alone while the bar is hidden), on every system.
// Pages lay out in it and keep nothing of theirs under a bar.

#include <memory>
#include <vector>

#include "platform/view/ViewController.h"

namespace platform {

class NavigationBar;

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    std::string className() const override { return "UINavigationController"; }

    // Sets the root (the initialiser of the platform's; also for controllers from files).
    void setRootViewController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top page, or what it presented.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // Pops the top page (none when only the root is left).
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Pops down to vc (which stays); nothing when vc is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    // A bar of the app's own class (from the interface file) in place of the plain one.
    void setNavigationBar(std::shared_ptr<NavigationBar> bar);
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void loadView() override;
    void viewDidLoad() override;
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    std::vector<std::shared_ptr<ViewController>> childViewControllers() const override { return m_stack; }

private:
    void adopt(const std::shared_ptr<ViewController>& vc);
    // Pages given to the constructor are adopted at the first call that has a shared owner.
    void adoptPending();
    bool m_adopted = false;
    // Puts `incoming` on screen in place of `outgoing` with the appearance calls.
    void transition(const std::shared_ptr<ViewController>& outgoing, const std::shared_ptr<ViewController>& incoming, bool animated);
    void syncBar();
    void layoutContent(const std::shared_ptr<ViewController>& vc);
    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<ViewController> m_shown;
    bool m_barHidden = false;
};

}  // namespace platform
