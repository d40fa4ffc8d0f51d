/*
 * Most pages here only set titles, bar items and frames, their content being an interface file or
 * a web address. Constructors set the tab bar items, so a bar can show them before a tab's view
 * loads; whatever needs the view or a shared pointer to the page waits for viewDidLoad. A selected
 * tab writes its title on the surrounding bar and puts the back button there, while a single page
 * has its own back item, which runs back() and so popPage. Web pages go through loadPage, and
 * their load errors end in askFailed.
 */
#include "travel/ServicePages.h"
#include "travel/TravelPageHelpers.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "ui/BackViewHelper.h"
#include "ui/TabBarHelper.h"

namespace qy {

using namespace platform;
using namespace travel;

namespace {

// The back item of a single page, running its back().
void setBackItem(BaseViewController& page) {
    // Held weakly because the page owns its navigation item, and a strong pointer in the button's
    // closure would keep the page alive for good. Once the page is gone, a tap does nothing. Call
    // this from viewDidLoad: in a constructor weak_from_this() is still empty.
    std::weak_ptr<ViewController> weak = page.weak_from_this();
    page.navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->back();
    }));
}

// Loads the address in the page's web view, the page hearing when the load fails.
template <class Page>
void loadPage(Page& page, const std::shared_ptr<WebView>& web, const std::string& url) {
    // A missing web view leaves the page blank without an error.
    if (!web) return;
    // The delegate is set before the request starts, so that an early failure also reaches the
    // page. Page has to be the concrete class, since the cast relies on it being a
    // WebViewDelegate.
    web->setDelegate(std::weak_ptr<WebViewDelegate>(std::static_pointer_cast<Page>(page.shared_from_this())));
    web->loadRequest(url);
}

}  // namespace

// ---- repair

QY_BINDINGS(RepairMainViewController) { return Table(); }

void RepairMainViewController::viewDidLoad() {
    BaseTableViewController::viewDidLoad();
    std::vector<std::shared_ptr<ViewController>> pages;
    // The order here is the order of the tabs and agrees with the last argument, 0 or 1, in their
    // tabBarItemFor calls. A page that could not be created is left out, so the bar may hold fewer
    // than two.
    for (const char* name : {"InfoViewController", "ServiceViewController"})
        if (auto page = ClassRegistry::shared().createViewController(name, name)) pages.push_back(page);
    setViewControllers(std::move(pages));
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(std::static_pointer_cast<RepairMainViewController>(shared_from_this())));
    setTitle("我的");
    // The first tab is told by hand, after the bar's title is set, so that InfoViewController can
    // replace "我的" with "晴屿e修". An empty bar, or a first page of another class, keeps "我的".
    if (!viewControllers().empty())
        if (auto first = std::dynamic_pointer_cast<BaseTabViewController>(viewControllers().front()))
            first->onSelected(std::static_pointer_cast<TabBarController>(shared_from_this()));
}

QY_BINDINGS(InfoViewController) { return Table(); }

InfoViewController::InfoViewController() : BaseTabViewController("InfoViewController") {
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_myinfo.png", "jx_myinfo_press.png", "公司介绍", 0));
}

void InfoViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("公司介绍");
    // The frame is only written to the debug log; nothing is moved.
    if (auto background = imageView()) {
        const Rect f = background->frame();
        Log::debug("repair", "background frame " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
                                 std::to_string(f.width()) + "x" + std::to_string(f.height()));
    }
}

void InfoViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    // Without a bar there is nothing to title or to hang a back button on; the base class has been
    // told all the same.
    if (!tabBar) return;
    tabBar->setTitle("晴屿e修");
    // The button goes on the bar, but this tab is passed along as the page it acts for.
    showBackOnTabBar(*this, tabBar);
}

QY_BINDINGS(ServiceViewController) { return Table(); }

ServiceViewController::ServiceViewController() : BaseTabViewController("ServiceViewController") {
    setTitle("服务承诺");
    setTabBarItem(TabBarHelper::tabBarItemFor("jx_pre.png", "jx_pre_press.png", "服务承诺", 1));
}

// ---- welfare

QY_BINDINGS(RedInfoViewController) { return Table(); }

RedInfoViewController::RedInfoViewController() : BaseTabViewController("RedInfoViewController") {
    // The same picture is passed for both states, so the icon does not change when the tab is
    // selected.
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_wel_rd.png", "welfare_wel_rd.png", "晴屿公益", 0));
}

void RedInfoViewController::viewDidLoad() {
    BaseTabViewController::viewDidLoad();
    setTitle("晴屿公益");
}

void RedInfoViewController::onSelected(const std::shared_ptr<TabBarController>& tabBar) {
    BaseTabViewController::onSelected(tabBar);
    if (!tabBar) return;
    tabBar->setTitle("晴屿公益");
    showBackOnTabBar(*this, tabBar);
}

QY_BINDINGS(ActViewController) { return Table(); }

ActViewController::ActViewController() : BaseTabViewController("ActViewController") {
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_act_rd.png", "welfare_act_rd.png", "晴屿活动", 1));
}

QY_BINDINGS(IWillViewController) { return Table(); }

IWillViewController::IWillViewController() : BaseTabViewController("IWillViewController") {
    setTabBarItem(TabBarHelper::tabBarItemFor("welfare_part_rd.png", "welfare_part_rd.png", "我要参加", 2));
}

// ---- single pages

QY_BINDINGS(RedViewController) { return Table().outlet("webView", &Self::m_webView); }

void RedViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿公益");
    setBackItem(*this);
    // The path begins with a slash, so the operator's site address in the settings should end
    // without one.
    loadPage(*this, m_webView, Settings::shared().operatorSiteUrl() + "/Mobile/MobileCommunity.aspx");
    grow(m_webView, extraHeight());
}

void RedViewController::back() { popPage(*this); }

void RedViewController::webViewDidFailLoadWithError(WebView&, const HttpError& error) {
    askFailed(*this, "welfare page", error.description());
}

QY_BINDINGS(ShopViewController) { return Table().outlet("webView", &Self::m_webView); }

// Looks at the first character only: "7.1" gives 64, while "6.1", "10.3" and an empty version give
// 0.
double ShopViewController::topFor(const std::string& systemVersion) {
    return !systemVersion.empty() && systemVersion[0] == '7' ? 64.0 : 0.0;
}

void ShopViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e购");
    setBackItem(*this);
    if (auto page = view()) {
        const double t = topFor(DeviceProfile::current().systemVersion);
        Rect f = page->frame();
        // The top is replaced, not added to, and the height gives up the same amount. A view at 0
        // with height 480 becomes 64 and 416 on version 7, so its bottom edge stays at 480.
        // Growing comes afterwards, because f was read before it and writing f back later would
        // undo the growth.
        page->setFrame(Rect(f.x(), t, f.width(), f.height() - t));
        grow(page, extraHeight());
    }
    grow(m_webView, extraHeight());
    loadPage(*this, m_webView, Settings::shared().shopPageUrl());
}

void ShopViewController::back() { popPage(*this); }

// Called through the delegate that loadPage sets.
void ShopViewController::webViewDidFailLoadWithError(WebView&, const HttpError& error) {
    askFailed(*this, "shop page", error.description());
}

QY_BINDINGS(TravViewController) { return Table(); }

void TravViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e旅-旅游出行");
    setBackItem(*this);
    if (auto picture = imageView()) {
        // Used when the page has no navigation controller or that has no bar; otherwise the bar's
        // real height counts.
        double barHeight = 44;
        if (auto nav = navigationController(); nav && nav->navigationBar()) barHeight = nav->navigationBar()->frame().height();
        Rect f = picture->frame();
        // The picture moves to the left edge and below the bar but keeps its size: a frame of 10,0
        // 320x400 becomes 0,44 320x400, its bottom edge 44 points lower.
        picture->setFrame(Rect(0, barHeight, f.width(), f.height()));
    }
}

void TravViewController::back() { popPage(*this); }

// Tabs are created from their class names, so a class named in a viewDidLoad list must be
// registered under that name.
QY_REGISTER_VIEW_CONTROLLER(RepairMainViewController)
QY_REGISTER_VIEW_CONTROLLER(InfoViewController)
QY_REGISTER_VIEW_CONTROLLER(ServiceViewController)
QY_REGISTER_VIEW_CONTROLLER(RedInfoViewController)
QY_REGISTER_VIEW_CONTROLLER(ActViewController)
QY_REGISTER_VIEW_CONTROLLER(IWillViewController)
QY_REGISTER_VIEW_CONTROLLER(RedViewController)
QY_REGISTER_VIEW_CONTROLLER(ShopViewController)
QY_REGISTER_VIEW_CONTROLLER(TravViewController)

}  // namespace qy
