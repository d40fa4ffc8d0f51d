/*
 * Switches between pages by swapping their views beneath a tab bar. m_selected is the chosen
 * index, while m_shown is the page whose view is in place; they can differ until the view is
 * loaded, when loadView catches up. setSelectedIndex updates the index, then the bar through
 * syncBar, then the view through show. A user's tap comes from the bar into userSelectTab, which
 * puts the delegate's calls around that same path.
 */
#include "platform/view/TabBarController.h"

#include <algorithm>

#include "platform/view/Screen.h"
#include "platform/view/TabBar.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/View.h"

namespace platform {

namespace {
constexpr double kTabBarHeight = 49;
}

TabBarController::TabBarController() = default;
TabBarController::TabBarController(std::string nibName) : ViewController(std::move(nibName)) {}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!m_tabBar) {
        m_tabBar = std::make_shared<TabBar>();
        // The controller owns the bar and the bar owns the handler, so a strong reference would be
        // a cycle. weak_from_this is empty inside a constructor, so the bar must not be made
        // there.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_tabBar->setTapHandler([weak](int index) {
            if (auto s = weak.lock()) std::static_pointer_cast<TabBarController>(s)->userSelectTab(index);
        });
        syncBar();
    }
    return m_tabBar;
}

void TabBarController::loadView() {
    // An interface file may give the tab bar controller its own view; the bar goes on top.
    ViewController::loadView();
    if (!isViewLoaded()) {
        auto v = std::make_shared<View>(Screen::main().bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        setView(v);
    }
    auto v = view();
    auto bar = tabBar();
    bar->setFrame(Rect(0, v->bounds().height() - kTabBarHeight, v->bounds().width(), kTabBarHeight));
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    // The bar is framed and added before show, which places the page beneath it and sizes the page
    // from its height.
    v->addSubview(bar);
    if (m_selected >= 0) show(m_selected, false);
}

Rect TabBarController::contentArea() {
    Rect b = view()->bounds();
    // With the bar hidden the page gets the whole view; otherwise a view 568 high leaves 519 above
    // a bar of 49.
    if (!m_tabBar || m_tabBar->isHidden()) return b;
    return Rect(b.x(), b.y(), b.width(), std::max(0.0, b.height() - m_tabBar->frame().height()));
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (m_shown) return {m_shown};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (m_selected < 0 || m_selected >= int(m_pages.size())) return nullptr;
    return m_pages[size_t(m_selected)];
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> pages, bool /*animated*/) {
    auto self = shared_from_this();
    // Pages that are not in the new list lose their parent; the others keep it.
    for (auto& old : m_pages)
        if (std::find(pages.begin(), pages.end(), old) == pages.end()) old->setParent(nullptr);
    std::vector<std::shared_ptr<ViewController>> kept;
    // Drops nulls, this controller itself and repeats, so A, A, null, B becomes A, B. Later code
    // relies on m_pages holding no null.
    for (auto& p : pages)
        if (p && p.get() != this && std::find(kept.begin(), kept.end(), p) == kept.end()) kept.push_back(p);
    m_pages = std::move(kept);
    for (auto& p : m_pages) p->setParent(self);
    // The index is kept, not the page: with 1 selected, going from A, B, C to A, C shows C.
    if (m_selected < 0 || m_selected >= int(m_pages.size())) m_selected = m_pages.empty() ? -1 : 0;
    syncBar();
    if (isViewLoaded()) {
        if (m_selected >= 0) {
            show(m_selected, false);
        } else if (m_shown) {
            // Read once, so the begin and end calls stay paired even if a callback changes the
            // state between them.
            bool onScreen = isOnScreen();
            auto out = m_shown;
            if (onScreen) out->beginAppearance(false, false);
            if (out->isViewLoaded()) out->view()->removeFromSuperview();
            m_shown.reset();
            if (onScreen) out->endAppearance(false);
        }
    }
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(m_pages.size())) return;
    m_selected = index;
    syncBar();
    if (isViewLoaded()) show(index, false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto it = std::find(m_pages.begin(), m_pages.end(), vc);
    if (it != m_pages.end()) setSelectedIndex(int(it - m_pages.begin()));
}

bool TabBarController::userSelectTab(int index) {
    if (index < 0 || index >= int(m_pages.size())) return false;
    auto keep = shared_from_this();
    auto vc = m_pages[size_t(index)];
    // Holding the delegate here keeps it alive across both calls. A missing delegate, or one
    // without the should-select interface, lets the tap through.
    auto d = m_delegate.lock();
    if (auto ask = std::dynamic_pointer_cast<TabBarControllerShouldSelect>(d)) {
        if (!ask->tabBarControllerShouldSelect(*this, vc)) return false;
    }
    // Checks the range again, which matters if the delegate changed the pages when asked.
    setSelectedIndex(index);
    if (auto tell = std::dynamic_pointer_cast<TabBarControllerDidSelect>(d)) tell->tabBarControllerDidSelect(*this, vc);
    return true;
}

void TabBarController::show(int index, bool animated) {
    if (index < 0 || index >= int(m_pages.size())) return;
    auto incoming = m_pages[size_t(index)];
    auto outgoing = m_shown;
    // Compares pages, not indexes, so a page that moved to another tab stays in place without
    // appearance calls.
    if (incoming == outgoing) return;
    auto container = view();
    bool onScreen = isOnScreen();
    // Loads the page's view before its appearance calls begin.
    incoming->view();
    if (onScreen) incoming->beginAppearance(true, animated);
    if (onScreen && outgoing) outgoing->beginAppearance(false, animated);
    auto v = incoming->view();
    v->removeFromSuperview();
    // Inserting at the bar's own position puts the page just beneath it. The page's view was taken
    // out first so that it can't shift that position.
    auto it = std::find(container->subviews().begin(), container->subviews().end(), m_tabBar);
    size_t at = it == container->subviews().end() ? container->subviews().size() : size_t(it - container->subviews().begin());
    container->insertSubview(v, at);
    v->setFrame(contentArea());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Leaves the old page's view alone if it has since moved to another superview, and doesn't
    // load a view just to remove it.
    if (outgoing && outgoing->isViewLoaded() && outgoing->view()->superview() == container) outgoing->view()->removeFromSuperview();
    m_shown = incoming;
    if (onScreen && outgoing) outgoing->endAppearance(animated);
    if (onScreen) incoming->endAppearance(animated);
}

void TabBarController::syncBar() {
    // Nothing is lost by returning here, since tabBar() syncs the bar when it makes it.
    if (!m_tabBar) return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& p : m_pages) items.push_back(p->tabBarItem());
    m_tabBar->setItems(std::move(items));
    // setItems may have picked a selection of its own, so the controller's index is set after it.
    m_tabBar->setSelectedIndex(m_selected);
}

}  // namespace platform
