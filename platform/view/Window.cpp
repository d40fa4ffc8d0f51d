/*
 * Keeps one process-wide key window and drives each window's root page on and off screen. The slot
 * holds a shared pointer, so the key window lives until another replaces it or the slot is reset.
 * Appearance calls reach root pages only once makeKeyAndVisible has set m_visible; a root set
 * earlier gets them then.
 */
#include "platform/view/Window.h"

#include "platform/view/NavigationController.h"
#include "platform/view/Screen.h"
#include "platform/view/TabBarController.h"
#include "platform/view/ViewController.h"

namespace platform {

namespace {
// The application keeps its key window (as the platform keeps its windows).
std::shared_ptr<Window>& keyWindowSlot() {
    static std::shared_ptr<Window> key;
    return key;
}
}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(Rect frame) : View(frame) {}

Window::~Window() = default;

std::shared_ptr<Window> Window::asWindow() {
    // Needs a window already owned by a shared_ptr, so makeKeyWindow cannot run from a
    // constructor.
    return std::static_pointer_cast<Window>(shared_from_this());
}

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot(); }

void Window::resetKeyWindow() { keyWindowSlot().reset(); }

std::shared_ptr<ViewController> Window::frontViewController(std::shared_ptr<NavigationController>* stack) const {
    std::shared_ptr<NavigationController> nav;
    auto vc = m_root;
    // The bound of 64 steps ends the walk even if controllers refer to each other in a circle.
    for (int depth = 0; vc && depth < 64; ++depth) {
        if (auto presented = vc->presentedViewController()) {
            // a page presented over the stack is not on it
            nav = nullptr;
            vc = presented;
            continue;
        }
        if (auto n = std::dynamic_pointer_cast<NavigationController>(vc)) {
            nav = n;
            auto top = n->topViewController();
            // An empty stack is itself the answer, and also what `stack` receives.
            if (!top) break;
            vc = top;
            continue;
        }
        if (auto t = std::dynamic_pointer_cast<TabBarController>(vc)) {
            auto selected = t->selectedViewController();
            if (!selected) break;
            vc = selected;
            continue;
        }
        break;
    }
    if (stack) *stack = nav;
    return vc;
}

void Window::makeKeyWindow() { keyWindowSlot() = asWindow(); }

bool Window::isKeyWindow() const { return keyWindowSlot().get() == this; }

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    // A repeated call only retakes the key slot; the root is not told again that it appears.
    if (m_visible) return;
    m_visible = true;
    setHidden(false);
    if (m_root) {
        m_root->beginAppearance(true, false);
        m_root->endAppearance(false);
    }
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (vc == m_root) return;
    auto old = m_root;
    m_root = vc;
    if (vc) {
        auto v = vc->view();
        v->removeFromSuperview();
        v->setFrame(bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // below alerts, toasts and the busy indicator that may already be up
        insertSubview(v, 0);
    }
    if (m_visible && vc) vc->beginAppearance(true, false);
    if (m_visible && old) old->beginAppearance(false, false);
    // Asking isViewLoaded first keeps view() from being called on a page that never loaded one.
    if (old && old->isViewLoaded()) {
        auto ov = old->view();
        // The old view may have moved to another parent meanwhile, and is then left there.
        if (ov->superview().get() == this) ov->removeFromSuperview();
    }
    if (m_visible && old) old->endAppearance(false);
    if (m_visible && vc) vc->endAppearance(false);
}

}  // namespace platform
