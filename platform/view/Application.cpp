/*
 * Drives one shared application through launch, background, foreground and termination, telling
 * the delegate at each step and keeping the state that decides which steps apply. A callback is
 * found by casting the delegate to its one-method interface; the cast gives null when there is no
 * delegate or it lacks that interface, and the step goes on without it. Outgoing addresses pass
 * canOpenURL before openURL records them, while incoming ones go to the delegate.
 */
#include "platform/view/Application.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "platform/core/SaveQueue.h"
#include "platform/net/Url.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"

namespace platform {

Application& Application::shared() {
    static Application app;
    return app;
}

bool Application::launch(const Value& launchOptions) {
    auto d = m_delegate;  // the delegate may replace itself during launch; keep this one alive
    bool ok = true;
    if (auto f = std::dynamic_pointer_cast<ApplicationDidFinishLaunching>(d)) ok = f->applicationDidFinishLaunching(*this, launchOptions);
    // Set whatever the delegate answered, and before the next callback, so a delegate reading
    // state() there sees Active.
    m_state = State::Active;
    if (auto f = std::dynamic_pointer_cast<ApplicationDidBecomeActive>(d)) f->applicationDidBecomeActive(*this);
    return ok;
}

void Application::enterBackground() {
    // Only a repeat is refused: a call while still Inactive goes through and sends both callbacks.
    if (m_state == State::Background) return;
    auto d = m_delegate;
    if (auto f = std::dynamic_pointer_cast<ApplicationWillResignActive>(d)) f->applicationWillResignActive(*this);
    m_state = State::Background;
    if (auto f = std::dynamic_pointer_cast<ApplicationDidEnterBackground>(d)) f->applicationDidEnterBackground(*this);
}

void Application::enterForeground() {
    // Coming back needs an earlier enterBackground; from Inactive or Active nothing is sent.
    if (m_state != State::Background) return;
    auto d = m_delegate;
    if (auto f = std::dynamic_pointer_cast<ApplicationWillEnterForeground>(d)) f->applicationWillEnterForeground(*this);
    m_state = State::Active;
    if (auto f = std::dynamic_pointer_cast<ApplicationDidBecomeActive>(d)) f->applicationDidBecomeActive(*this);
}

void Application::terminate() {
    auto d = m_delegate;
    if (auto f = std::dynamic_pointer_cast<ApplicationWillTerminate>(d)) f->applicationWillTerminate(*this);
    // Saves still pending (the delegate's last ones too) reach the disk before the process ends;
    // one that cannot is said on stderr, as nothing is left to tell the user.
    auto& saves = SaveQueue::shared();
    if (!saves.flush()) {
        for (const auto& path : saves.failedPaths()) std::cerr << "qingyu: could not save " << path << "\n";
    }
    m_state = State::Inactive;
}

void Application::simulateMemoryWarning() {
    auto w = Window::keyWindow();
    if (!w) return;
    if (auto root = w->rootViewController()) root->sendMemoryWarning();
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = splitUrl(url).scheme;
    if (scheme.empty()) return false;
    if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto" || scheme == "sms") return true;
    // The set is matched exactly, so an installed scheme must be spelled just as splitUrl returns
    // it.
    return m_installedSchemes.count(scheme) > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Recorded only: the browser and the phone are not ours to drive.
    m_opened.push_back(url);
    return true;
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication) {
    auto d = m_delegate;
    // The first interface found settles the answer: a false from it is returned as it is, and the
    // older form is not tried.
    if (auto f = std::dynamic_pointer_cast<ApplicationOpenURL>(d)) return f->applicationOpenURL(*this, url, sourceApplication);
    if (auto f = std::dynamic_pointer_cast<ApplicationHandleOpenURL>(d)) return f->applicationHandleOpenURL(*this, url);
    return false;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool /*animated*/) { m_statusBarStyle = style; }

// The shared instance lives as long as the process, so each member is put back by hand; a new
// member needs its line here too. The delegate is dropped without any callback.
void Application::reset() {
    m_delegate.reset();
    m_opened.clear();
    m_installedSchemes.clear();
    m_statusBarStyle = StatusBarStyle::Default;
    m_statusBarHidden = false;
    m_networkActivity = false;
    m_badge = 0;
    m_state = State::Inactive;
}

}  // namespace platform
