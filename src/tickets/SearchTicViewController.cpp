/*
 * Loads the ticket search address from Settings into the web view, if there is one, as soon as the
 * page's view is loaded.
 */
#include "tickets/SearchTicViewController.h"

#include "platform/core/Settings.h"
#include "platform/view/ClassRegistry.h"
#include "ui/TabBarHelper.h"

namespace qy {

void SearchTicViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("我要订票");
    // The tab item takes its text from title(), so setTitle has to come first.
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", title(), 0));
    if (m_webView) m_webView->loadRequest(platform::Settings::shared().ticketSearchPageUrl());
}

QY_BINDINGS(SearchTicViewController) { return Table().outlet("webView", &Self::m_webView); }

QY_REGISTER_VIEW_CONTROLLER(SearchTicViewController)

}  // namespace qy
