/*
 * Makes a page's view on first use, drives its appearance state and shows one page over another.
 * view() runs loadView and then viewDidLoad; beginAppearance and endAppearance move m_appearance
 * through its states and hand the same call to the children the page shows. Presenting and
 * dismissing build on both: the presented view goes straight into the window, and the change of
 * views falls between the begin and end calls. The presenter owns the page it presented, while the
 * way back is weak, so the two never keep each other alive.
 */
#include "platform/view/ViewController.h"

#include "platform/core/RunLoop.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TabBarItem.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace platform {

ViewController::ViewController() = default;
ViewController::ViewController(std::string nibName) : m_nibName(std::move(nibName)) {}
ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    assertMainThread("a page's view");
    // m_loading stops a loadView that calls view() from recursing; the nested call gets m_view as
    // it stands, possibly null. The flag is cleared before viewDidLoad, which can therefore use
    // view() freely.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        if (!m_view) setView(std::make_shared<View>(Screen::main().bounds()));
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) { m_view = std::move(view); }

void ViewController::loadView() {
    const std::string nib = nibName();
    if (!InterfaceFile::exists(nib)) return;
    auto objects = InterfaceFile::load(nib, this);
    // The file's "view" outlet wins; otherwise its first top-level view is the page's view.
    if (m_view) return;
    for (auto& o : objects) {
        if (o.view) {
            setView(o.view);
            return;
        }
    }
}

void ViewController::unloadView() {
    if (!m_view) return;
    // a view on screen stays: only a page out of sight gives its view up
    if (m_view->window()) return;
    // The next view() call builds a new view and runs viewDidLoad again.
    m_view.reset();
    viewDidUnload();
}

bool ViewController::bindOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "view") {
        setView(view);
        return true;
    }
    return false;
}

void ViewController::setTitle(std::string title) {
    m_title = std::move(title);
    navigationItem()->setTitle(m_title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!m_navigationItem) m_navigationItem = std::make_shared<NavigationItem>(m_title);
    return m_navigationItem;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    // Takes the title as it is at the first call; setTitle passes later changes to the navigation
    // item alone.
    if (!m_tabBarItem) m_tabBarItem = std::make_shared<TabBarItem>(m_title, nullptr, 0);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    m_tabBarItem = std::move(item);
    // The tab bar that holds this page, by the page's own parent: a page may answer
    // tabBarController() with one it is told about later, and its item shows on this one.
    for (auto p = m_parent.lock(); p; p = p->parentViewController()) {
        if (auto tbc = std::dynamic_pointer_cast<TabBarController>(p)) {
            tbc->tabItemsChanged();
            break;
        }
    }
}

void ViewController::setNavigationControllerRef(const std::shared_ptr<NavigationController>& nav) { m_navigation = nav; }

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // A page without a live reference of its own asks its parent, so a page nested in a container
    // finds the navigation controller around that container.
    if (auto n = m_navigation.lock()) return n;
    if (auto p = m_parent.lock()) return p->navigationController();
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    auto p = m_parent.lock();
    if (!p) return nullptr;
    if (auto t = std::dynamic_pointer_cast<TabBarController>(p)) return t;
    return p->tabBarController();
}

void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        // A repeated call stops here and does not reach the children either. Turning back midway
        // is allowed: Appearing can go to Disappearing, and endAppearance then reports the
        // disappearance alone.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) return;
        // Loads the view first, so viewDidLoad has run before viewWillAppear.
        view();
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& c : appearanceChildren())
        if (c) c->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool animated) {
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (auto& c : appearanceChildren())
        if (c) c->endAppearance(animated);
}

void ViewController::sendMemoryWarning() {
    // A handler may drop the last outside reference to this page; keep holds it until the children
    // and the presented page have been told.
    auto keep = shared_from_this();
    didReceiveMemoryWarning();
    for (auto& c : childViewControllers())
        if (c) c->sendMemoryWarning();
    if (m_presented) m_presented->sendMemoryWarning();
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc || vc.get() == this) return;
    // a page already presenting passes the new one to the page it presented
    if (m_presented) {
        m_presented->presentViewController(std::move(vc), animated, std::move(completion));
        return;
    }
    auto self = shared_from_this();
    std::shared_ptr<Window> win;
    // The page's own window comes first, then the key window. With neither, the new page is
    // recorded and its view loaded, but no appearance calls are made.
    if (isViewLoaded()) win = m_view->window();
    if (!win) win = Window::keyWindow();
    m_presented = vc;
    vc->m_presenting = self;
    bool onScreen = win && win->isVisible();
    bool covers = vc->coversPresenter();
    auto v = vc->view();
    if (win) {
        v->removeFromSuperview();
        v->setFrame(win->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        win->addSubview(v);
    }
    if (onScreen) {
        // Will-appear of the new page precedes will-disappear of the covered one; further down,
        // did-disappear precedes did-appear.
        vc->beginAppearance(true, animated);
        if (covers) beginAppearance(false, animated);
    }
    if (win && covers && isViewLoaded()) {
        // the covered page leaves the screen, as the platform takes it out of the window
        std::shared_ptr<View> top = m_view;
        while (top && top->superview() && top->superview() != win) top = top->superview();
        // Top is now the window's direct child that holds this page, perhaps a container's view,
        // and is hidden whole. One that was hidden already is not recorded, so dismissing does not
        // reveal it.
        if (top && top->superview() == win && !top->isHidden()) {
            top->setHidden(true);
            vc->m_coveredView = top;
        }
    }
    if (onScreen) {
        if (covers) endAppearance(animated);
        vc->endAppearance(animated);
    }
    if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    auto self = shared_from_this();
    // With no presenter either, nothing happens and the completion is not called.
    if (!m_presented) {
        // dismissing from the presented page itself goes to its presenter
        if (auto p = m_presenting.lock()) p->dismissViewController(animated, std::move(completion));
        return;
    }
    // This reference keeps the page alive past m_presented.reset(), for its endAppearance. The
    // check on vc->m_presented matters: without it, a page that presented nothing would send the
    // dismissal back here.
    auto vc = m_presented;
    // what the presented page presented goes first
    if (vc->m_presented) vc->dismissViewController(false);
    // Read after the inner dismissal, which makes vc appear again if it had been covered.
    bool onScreen = vc->isOnScreen();
    bool covers = vc->coversPresenter();
    if (onScreen) {
        vc->beginAppearance(false, animated);
        if (covers) beginAppearance(true, animated);
    }
    if (vc->isViewLoaded()) vc->m_view->removeFromSuperview();
    if (auto covered = vc->m_coveredView.lock()) covered->setHidden(false);
    vc->m_coveredView.reset();
    m_presented.reset();
    vc->m_presenting.reset();
    if (onScreen) {
        vc->endAppearance(animated);
        if (covers) endAppearance(animated);
    }
    if (completion) completion();
}

}  // namespace platform
