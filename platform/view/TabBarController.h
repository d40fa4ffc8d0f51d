#pragma once
// A tab bar controller: pages side by side, one shown at a time, chosen through the tab
// bar. Choosing in code (setSelectedIndex) tells the delegate nothing; a user's tap asks the
// delegate's should-select and then tells it did-select (also when the tab was already
// chosen). The bar (49 high) sits at the bottom of the controller view; the page shown gets
// the content area above it.

#include <memory>
#include <vector>

#include "platform/geometry/Geometry.h"
#include "platform/view/ViewController.h"

namespace platform {

class TabBar;
class TabBarController;

// Delegate; each callback is optional (derive from its interface to answer it).
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
};
class TabBarControllerShouldSelect : public virtual TabBarControllerDelegate {
public:
    virtual bool tabBarControllerShouldSelect(TabBarController& tbc, const std::shared_ptr<ViewController>& vc) = 0;
};
class TabBarControllerDidSelect : public virtual TabBarControllerDelegate {
public:
    virtual void tabBarControllerDidSelect(TabBarController& tbc, const std::shared_ptr<ViewController>& vc) = 0;
};

class TabBarController : public ViewController {
public:
    TabBarController();
    explicit TabBarController(std::string nibName);
    std::string className() const override { return "UITabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_pages; }
    // Keeps the chosen index when it is still valid, else chooses the first page.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, bool animated = false);

    int selectedIndex() const { return m_selected; }
    // Shows page `index` (out of range: nothing); the delegate is not told.
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

    // A user's tap on tab `index`: should-select, show, did-select. False when refused or
    // out of range.
    bool userSelectTab(int index);

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<TabBar> tabBar();

    void loadView() override;
    // A page's tab item was replaced: the bar shows the pages' items again.
    void tabItemsChanged() { syncBar(); }
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    std::vector<std::shared_ptr<ViewController>> childViewControllers() const override { return m_pages; }

    // Where the page shown lies: the controller view above the tab bar.
    Rect contentArea();

private:
    void show(int index, bool animated);
    void syncBar();
    std::vector<std::shared_ptr<ViewController>> m_pages;
    int m_selected = -1;
    std::shared_ptr<ViewController> m_shown;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
    std::shared_ptr<TabBar> m_tabBar;
};

}  // namespace platform
