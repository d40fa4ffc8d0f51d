#pragma once
// The running application: its delegate, its windows, the status bar, and the addresses it
// hands to the system. Opening a web address in the system browser or dialling a "tel:"
// number is recorded here and goes nowhere: nothing leaves the machine.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class Application;
class Window;

// The application delegate. Every callback is optional: the delegate answers one by also
// deriving from its one-method interface below.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
};

class ApplicationDidFinishLaunching : public virtual ApplicationDelegate {
public:
    // launchOptions: a dictionary (may hold "UIApplicationLaunchOptionsURLKey") or none.
    virtual bool applicationDidFinishLaunching(Application& app, const Value& launchOptions) = 0;
};
class ApplicationOpenURL : public virtual ApplicationDelegate {
public:
    virtual bool applicationOpenURL(Application& app, const std::string& url, const std::string& sourceApplication) = 0;
};
class ApplicationHandleOpenURL : public virtual ApplicationDelegate {
public:
    virtual bool applicationHandleOpenURL(Application& app, const std::string& url) = 0;
};
class ApplicationWillResignActive : public virtual ApplicationDelegate {
public:
    virtual void applicationWillResignActive(Application& app) = 0;
};
class ApplicationDidEnterBackground : public virtual ApplicationDelegate {
public:
    virtual void applicationDidEnterBackground(Application& app) = 0;
};
class ApplicationWillEnterForeground : public virtual ApplicationDelegate {
public:
    virtual void applicationWillEnterForeground(Application& app) = 0;
};
class ApplicationDidBecomeActive : public virtual ApplicationDelegate {
public:
    virtual void applicationDidBecomeActive(Application& app) = 0;
};
class ApplicationWillTerminate : public virtual ApplicationDelegate {
public:
    virtual void applicationWillTerminate(Application& app) = 0;
};

enum class StatusBarStyle { Default, LightContent, BlackTranslucent, BlackOpaque };

class Application {
public:
    static Application& shared();

    // The application keeps its delegate for the life of the process, as the platform does
    // with the delegate it creates at launch.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }

    // The launch: didFinishLaunching with the options, then didBecomeActive. Returns the
    // delegate's answer (true when it does not answer).
    bool launch(const Value& launchOptions = Value());
    // Going to the background and back, and the end (each tells the delegate what it answers;
    // the end also writes every pending save and waits for it).
    void enterBackground();
    void enterForeground();
    void terminate();
    enum class State { Inactive, Active, Background };
    State state() const { return m_state; }

    // A memory warning: every page on screen (and the pages they hold) is told.
    void simulateMemoryWarning();

    std::shared_ptr<Window> keyWindow() const;

    // The system browser / the phone: records the address; true when some application
    // would take it (web addresses, "tel:", "mailto:", "sms:" and installed schemes).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return m_opened; }
    void clearOpenedURLs() { m_opened.clear(); }
    // Schemes of other installed applications (the payment client, say) that canOpenURL answers.
    void setInstalledSchemes(std::set<std::string> schemes) { m_installedSchemes = std::move(schemes); }

    // An address opened by another application, handed to the delegate as the platform does:
    // openURL(url, source) when it answers that, else handleOpenURL(url). False otherwise.
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = {});

    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool on) { m_networkActivity = on; }
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int n) { m_badge = n; }

    // Back to a fresh process (tests): no delegate, nothing opened, default status bar.
    void reset();

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::string> m_opened;
    std::set<std::string> m_installedSchemes;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    bool m_statusBarHidden = false;
    bool m_networkActivity = false;
    int m_badge = 0;
    State m_state = State::Inactive;
};

}  // namespace platform
