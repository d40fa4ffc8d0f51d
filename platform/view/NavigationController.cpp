/*
 * Keeps a stack of pages, shows the view of the last one below a navigation bar and feeds the bar
 * the pages' items. A push, pop or replacement first changes the stack, then syncs the bar, then
 * runs transition, which swaps the views and makes the appearance calls. Until the controller's
 * view is loaded only the stack and the bar change; viewDidLoad then puts the top page in place.
 * m_shown records the page whose view was last put there, which during a change can differ from
 * the top of the stack.
 */
#include "platform/view/NavigationController.h"

#include <algorithm>

#include "platform/view/Application.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"

namespace platform {

namespace {
constexpr double kStatusBar = 20;
constexpr double kBarHeight = 44;
}  // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) m_stack.push_back(std::move(root));
}

// The constructor cannot link its root to the controller, since no shared pointer owns the object
// yet. Later calls try again here, and the flag keeps the work to one run until setViewControllers
// clears it.
void NavigationController::adoptPending() {
    if (m_adopted || weak_from_this().expired()) return;
    m_adopted = true;
    for (auto& vc : m_stack) adopt(vc);
}

// A null root empties the stack instead of storing a null page.
void NavigationController::setRootViewController(std::shared_ptr<ViewController> root) {
    setViewControllers(root ? std::vector<std::shared_ptr<ViewController>>{root} : std::vector<std::shared_ptr<ViewController>>{});
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // Follows the chain to its end: if the top page presents A and A presents B, the result is B.
    auto p = top->presentedViewController();
    while (p && p->presentedViewController()) p = p->presentedViewController();
    return p ? p : top;
}

// A shared pointer must already own the controller, or shared_from_this throws; vc must not be
// null.
void NavigationController::adopt(const std::shared_ptr<ViewController>& vc) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    vc->setParent(self);
    vc->setNavigationControllerRef(self);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // Goes through the setter so that a bar made on demand gets the same back action, hidden state
    // and items as one supplied by the app.
    if (!m_bar) setNavigationBar(std::make_shared<NavigationBar>());
    return m_bar;
}

void NavigationController::setNavigationBar(std::shared_ptr<NavigationBar> bar) {
    if (!bar) return;
    if (m_bar) m_bar->removeFromSuperview();
    m_bar = std::move(bar);
    // The controller owns the bar and the bar keeps this action, so a shared pointer would keep
    // both alive for ever.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_bar->setBackAction([weak] {
        if (auto s = weak.lock()) std::static_pointer_cast<NavigationController>(s)->popViewController(true);
    });
    m_bar->setHidden(m_barHidden);
    if (isViewLoaded()) {
        auto v = view();
        m_bar->setFrame(Rect(0, kStatusBar, v->bounds().width(), kBarHeight));
        m_bar->setAutoresizingMask(FlexibleWidth);
        v->addSubview(m_bar);
    }
    syncBar();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    m_barHidden = hidden;
    if (m_bar) m_bar->setHidden(hidden);
    // The content area depends on the bar, so the page moves by 44 points as the bar comes or
    // goes.
    if (m_shown && isViewLoaded()) layoutContent(m_shown);
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(v);
    auto bar = navigationBar();
    // A bar set before the view was loaded has no place yet, so its frame and parent are set here.
    bar->setFrame(Rect(0, kStatusBar, v->bounds().width(), kBarHeight));
    v->addSubview(bar);
}

// Catches up with changes made before loading. The page is put in place without appearance calls
// of its own; appearanceChildren names it from then on.
void NavigationController::viewDidLoad() {
    adoptPending();
    syncBar();
    if (auto top = topViewController()) {
        layoutContent(top);
        m_shown = top;
    }
}

void NavigationController::layoutContent(const std::shared_ptr<ViewController>& vc) {
    auto container = view();
    auto v = vc->view();
    // When the view is already in the container only its frame is computed again, which is what
    // setNavigationBarHidden relies on.
    if (v->superview() != container) {
        v->removeFromSuperview();
        // below the bar
        auto it = std::find(container->subviews().begin(), container->subviews().end(), m_bar);
        // Inserting at the bar's own index pushes the bar one up, so the page lies behind it.
        // Without a bar in the container the page goes on top.
        size_t index = it == container->subviews().end() ? container->subviews().size() : size_t(it - container->subviews().begin());
        container->insertSubview(v, index);
    }
    // The page's content area: below the status bar and the navigation bar, on every system.
    Rect full = container->bounds();
    // In a container 480 high with both bars showing, the page starts at 64 and is 416 high; with
    // the navigation bar hidden it starts at 20 and is 460 high.
    double top = (Application::shared().isStatusBarHidden() ? 0 : kStatusBar) + (m_barHidden ? 0 : kBarHeight);
    v->setFrame(Rect(full.x(), full.y() + top, full.width(), std::max(0.0, full.height() - top)));
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    // During a transition the stack has already changed while the former page is still in place,
    // so m_shown comes before the top.
    if (m_shown) return {m_shown};
    if (auto top = topViewController()) return {top};
    return {};
}

// The item order equals the stack order, which lets the bar find the previous page's title one
// below the top.
void NavigationController::syncBar() {
    if (!m_bar) return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : m_stack) items.push_back(vc->navigationItem());
    m_bar->setItems(std::move(items));
}

void NavigationController::transition(const std::shared_ptr<ViewController>& outgoing,
                                      const std::shared_ptr<ViewController>& incoming, bool animated) {
    if (!isViewLoaded()) return;
    // Replacing the pages below an unchanged top ends here, without appearance calls.
    if (outgoing == incoming) return;
    // Read once, so that the begin and end calls stay paired even if a page's callback changes the
    // answer.
    bool onScreen = isOnScreen();
    if (incoming) incoming->view();  // loaded during the push, before anything appears
    if (onScreen && incoming) incoming->beginAppearance(true, animated);
    if (onScreen && outgoing) outgoing->beginAppearance(false, animated);
    if (incoming) layoutContent(incoming);
    // isViewLoaded comes first so that a view is not loaded just to be removed. The superview
    // check leaves alone a view that has since moved elsewhere.
    if (outgoing && outgoing->isViewLoaded() && outgoing->view()->superview() == view()) outgoing->view()->removeFromSuperview();
    m_shown = incoming;
    if (onScreen && outgoing) outgoing->endAppearance(animated);
    if (onScreen && incoming) incoming->endAppearance(animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
    if (!vc || vc.get() == this) return;
    // A page is in the stack at most once; popToViewController searches by identity and relies on
    // it.
    if (std::find(m_stack.begin(), m_stack.end(), vc) != m_stack.end()) return;
    adoptPending();
    auto old = topViewController();
    m_stack.push_back(vc);
    adopt(vc);
    syncBar();
    transition(old, vc, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (m_stack.size() <= 1) return nullptr;
    auto out = m_stack.back();
    m_stack.pop_back();
    syncBar();
    transition(out, topViewController(), animated);
    // The links are cleared after the transition, so the page can still reach its navigation
    // controller in its disappear calls.
    out->setParent(nullptr);
    out->setNavigationControllerRef(nullptr);
    return out;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                                       bool animated) {
    auto it = std::find(m_stack.begin(), m_stack.end(), vc);
    if (!vc || it == m_stack.end() || it + 1 == m_stack.end()) return {};
    auto old = topViewController();
    // Copied before the erase, which would destroy the entries. With {A, B, C, D} and vc = B this
    // holds {C, D}. The erase leaves references to earlier elements valid, which matters as
    // popToRootViewController passes the front element itself.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    syncBar();
    // Only the former top gets disappear calls; pages between it and vc were not showing and just
    // lose their links.
    transition(old, vc, animated);
    for (auto& p : popped) {
        p->setParent(nullptr);
        p->setNavigationControllerRef(nullptr);
    }
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.empty()) return {};
    return popToViewController(m_stack.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
    auto old = topViewController();
    std::vector<std::shared_ptr<ViewController>> kept;
    // Drops nulls, the controller itself and repeats, keeping the first of each: {A, null, B, A}
    // becomes {A, B}.
    for (auto& vc : vcs)
        if (vc && vc.get() != this && std::find(kept.begin(), kept.end(), vc) == kept.end()) kept.push_back(vc);
    for (auto& vc : m_stack) {
        if (std::find(kept.begin(), kept.end(), vc) == kept.end()) {
            vc->setParent(nullptr);
            vc->setNavigationControllerRef(nullptr);
        }
    }
    m_stack = std::move(kept);
    // Clearing the flag makes adoptPending link the whole new stack, or leaves that to a later
    // call if there is no shared owner yet.
    m_adopted = false;
    adoptPending();
    syncBar();
    transition(old, topViewController(), animated);
}

}  // namespace platform
