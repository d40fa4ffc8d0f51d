#pragma once
// The application delegate: the launch sequence, the splash swap to the one navigation
// stack, and the two roads by which payment results come back.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "pay/AlipayResultTarget.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkQueue.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/Window.h"

namespace qy {

class AppDelegate : public platform::ApplicationDidFinishLaunching,
                    public platform::ApplicationOpenURL,
                    public platform::ApplicationHandleOpenURL,
                    public platform::ApplicationWillResignActive,
                    public platform::ApplicationDidEnterBackground,
                    public platform::ApplicationWillEnterForeground,
                    public platform::ApplicationDidBecomeActive,
                    public platform::ApplicationWillTerminate,
                    public HttpServiceJsonDelegate,
                    public AlipayResultTarget,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    bool applicationDidFinishLaunching(platform::Application& app, const platform::Value& launchOptions) override;
    bool applicationOpenURL(platform::Application& app, const std::string& url, const std::string& source) override;
    bool applicationHandleOpenURL(platform::Application& app, const std::string& url) override;
    void applicationWillResignActive(platform::Application&) override {}
    void applicationDidEnterBackground(platform::Application&) override {}
    void applicationWillEnterForeground(platform::Application&) override {}
    void applicationDidBecomeActive(platform::Application&) override {}
    void applicationWillTerminate(platform::Application&) override {}

    // The splash timer's handler.
    void onChange();
    void initShareSDK() {}
    void requestJsonFinished(const platform::Value& json, const std::string& address) override;

    // The payment client's in-app answer: an alert with the status, then the order it is for.
    void paymentResult(const std::string& resultString) override;
    // An opened address: "safepay" carries a payment result; anything else acts on no order.
    bool parseURL(const std::string& url);

    OrderPayments& paymentOrders() override { return m_paymentOrders; }

    std::shared_ptr<platform::Window> window() const { return m_window; }
    std::shared_ptr<platform::NavigationController> navigationController() const { return m_navigationController; }
    std::shared_ptr<platform::Timer> timer() const { return m_timer; }
    bool isTimer() const { return m_isTimer; }

    // Whether launch readies the home screen's fonts and background on a worker during the
    // splash (on by default; the test harness, which never waits out a splash for speed, turns
    // it off). Set before launch.
    static void setPreparesDuringSplash(bool on);
    // Whether that includes decoding the home's background picture (on by default). A screen
    // that decodes large pictures off the main loop by itself, when it first draws them, needs
    // none ahead; decoded, the picture holds 2.9 MB from the splash on. Set before launch.
    static void setPreparesHomePicture(bool on);
    // The worker is done (or was never started); for tests.
    bool splashPreparationDone() const { return !m_splashWork; }

private:
    void prepareHomeDuringSplash();
    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<platform::NavigationController> m_navigationController;
    OrderPayments m_paymentOrders;
    std::shared_ptr<platform::Timer> m_timer;
    bool m_isTimer = false;
    std::unique_ptr<platform::WorkQueue> m_splashWork;
};

// Set as the last step of launch; none before.
std::shared_ptr<AppDelegate> sharedAppDelegate();

}  // namespace qy
