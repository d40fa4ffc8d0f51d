#pragma once
// A page: a view controller over a view tree. Its view is made on first use: loadView loads
// the interface file of its nib name (resources/ui/<nibName>.json; by default the class's
// name) with the page as owner, or makes a plain view the size of the screen when there is no
// such file; then viewDidLoad runs.
//
// Appearance calls (will/did appear and disappear) come from the window, the navigation
// and tab bar controllers and presentation; a container passes them on to the child it
// shows. Back references (navigation controller, tab bar controller, parent, presenter)
// are weak: a gone container answers none.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/InterfaceOwner.h"

namespace platform {

class View;
class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;

class ViewController : public InterfaceOwner, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    explicit ViewController(std::string nibName);
    ~ViewController() override;

    virtual std::string className() const { return "UIViewController"; }

    // The interface file the page loads: the one it was given, else the one named like its class.
    std::string nibName() const { return m_nibName.empty() ? className() : m_nibName; }
    void setNibName(std::string name) { m_nibName = std::move(name); }

    // The page's view, loaded on first use.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return m_view != nullptr; }
    // Makes the view: the interface file when nibName names one, else a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // Drops the view (as a memory warning did on older systems); viewDidUnload follows.
    void unloadView();
    virtual void viewDidUnload() {}

    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}
    // Whether the page is on screen now (between did-appear and will-disappear).
    bool isVisible() const { return m_appearance == Appearance::Appeared; }
    // On screen or on its way there (containers run their children's calls while so).
    bool isOnScreen() const { return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing; }

    // Title: also the default title of the navigation item.
    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // Containers that hold this page (or hold a container that holds it).
    virtual std::shared_ptr<NavigationController> navigationController() const;
    virtual std::shared_ptr<TabBarController> tabBarController() const;
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }

    // Presentation over the whole window (an alert controller stays over its presenter).
    void presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this page presented (or, when it presented nothing, itself).
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    // Whether presenting this page covers the presenter (it then disappears).
    virtual bool coversPresenter() const { return true; }

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool on) { m_hidesBottomBar = on; }

    // Outlets: "view" binds the page's view; subclasses add their own and call this last.
    bool bindOutlet(const std::string& name, const std::shared_ptr<View>& view) override;

    // ---- for containers and the window ----
    void setParent(const std::shared_ptr<ViewController>& parent) { m_parent = parent; }
    void setNavigationControllerRef(const std::shared_ptr<NavigationController>& nav);
    // The appearance calls with the state kept, so a call that would repeat the current
    // state is skipped; children() get the same call after this page.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool animated);
    // The children a container passes appearance calls to (the one it shows).
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return {}; }
    // Every child page it holds, for memory warnings.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllers() const { return {}; }
    // This page, its children and what it presented hear a memory warning.
    void sendMemoryWarning();

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    std::string m_nibName;
    std::string m_title;
    std::shared_ptr<View> m_view;
    bool m_loading = false;
    Appearance m_appearance = Appearance::Disappeared;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::weak_ptr<NavigationController> m_navigation;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::weak_ptr<View> m_coveredView;  // the presenter's window-level view, hidden while covered
    bool m_hidesBottomBar = false;
};

}  // namespace platform
