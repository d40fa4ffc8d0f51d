/*
 * Shows the operator's web page with one entry button below the section title. The login state is
 * read at load for the button's caption and again in login() for the target. A held school login
 * leads to the main tabs, otherwise the login page is pushed.
 */
#include "jx/JxIntroViewController.h"

#include "account/LoginState.h"
#include "platform/core/Settings.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

QY_BINDINGS(JxIntroViewController) {
    return Table()
        .outlet("webView", &Self::m_webView)
        .outlet("loginView", &Self::m_loginView)
        .outlet("indbtn", &Self::m_indbtn)
        .action("login:", &Self::login);
}

void JxIntroViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e驾");
    if (m_webView) m_webView->loadRequest(Settings::shared().operatorSiteUrl() + "/Mobile/JX_Login.aspx");
    if (m_indbtn) m_indbtn->setTitle(jxLoginInfo() ? "进入系统" : "学员登录");
}

void JxIntroViewController::login(const std::shared_ptr<View>&) {
    auto nav = navigationController();
    if (!nav) return;
    // The main page comes from the class registry and the login page from its interface file; a
    // null result pushes nothing.
    auto page = jxLoginInfo() ? ClassRegistry::shared().createViewController("JxMainViewController")
                              : QyLang::loadNib("LoginViewController");
    if (page) nav->pushViewController(page, true);
}

QY_REGISTER_VIEW_CONTROLLER(JxIntroViewController)

}  // namespace qy
