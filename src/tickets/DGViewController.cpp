#include "tickets/DGViewController.h"

#include "account/LoginState.h"
#include "account/RememberedLogin.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"

namespace qy {

using namespace platform;

std::string DGViewController::signInAddress(const std::string& user, const std::string& pass) {
    // Encoded, an "&", "#" or "+" in either value stays inside its own field.
    return Settings::shared().ticketSiteUrl() + "/ticket/clientLogin?type=1&" + "userId=" + urlEncode(user) +
           "&password=" + urlEncode(pass);
}

void DGViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Logged out, or nothing remembered: the site's own sign-in page, with empty values.
    std::string user, pass;
    if (isAppLoggedIn()) {
        user = RememberedLogin::userName();
        pass = RememberedLogin::password();
    }
    setTitle("查询");
    navigationItem()->setHidesBackButton(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The page starts under the status bar; its blue title band runs up behind it (drawn over
    // in black on system 6), with the bar's light text on it.
    Application::shared().setStatusBarStyle(StatusBarStyle::LightContent, false);

    const std::string address = signInAddress(user, pass);
    Log::debug("tickets", "coach station: " + address);
    if (m_webView) m_webView->loadRequest(address);
}

void DGViewController::del(const std::shared_ptr<View>&) {
    auto nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHidden(false, false);
    nav->popToRootViewController(true);
}

QY_BINDINGS(DGViewController) {
    return Table().outlet("webView", &Self::m_webView).action("del:", &Self::del);
}

QY_REGISTER_VIEW_CONTROLLER(DGViewController)

}  // namespace qy
