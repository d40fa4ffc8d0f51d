#pragma once
// Pages of the travel services whose content is their interface file or one web page: the
// repair section's tab bar with its two tabs, the three welfare tabs, and the welfare, shop
// and travel pages.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/WebView.h"
#include "ui/BaseTabViewController.h"
#include "ui/BaseTableViewController.h"
#include "ui/BaseViewController.h"

namespace qy {

// The repair tab bar: a company introduction and a service promise. Switching tabs changes
// neither its title nor tells the tab.
class RepairMainViewController : public BaseTableViewController, public platform::TabBarControllerDelegate {
    QY_CLASS(RepairMainViewController, BaseTableViewController)
public:
    RepairMainViewController() : BaseTableViewController("RepairMainViewController") {}
    void viewDidLoad() override;
};

class InfoViewController : public BaseTabViewController {
    QY_CLASS(InfoViewController, BaseTabViewController)
public:
    InfoViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

class ServiceViewController : public BaseTabViewController {
    QY_CLASS(ServiceViewController, BaseTabViewController)
public:
    ServiceViewController();
};

// The welfare tabs; no tab bar of the app lists them, so each also stands alone.
class RedInfoViewController : public BaseTabViewController {
    QY_CLASS(RedInfoViewController, BaseTabViewController)
public:
    RedInfoViewController();
    void viewDidLoad() override;
    void onSelected(const std::shared_ptr<platform::TabBarController>& tabBar) override;
};

class ActViewController : public BaseTabViewController {
    QY_CLASS(ActViewController, BaseTabViewController)
public:
    ActViewController();
};

class IWillViewController : public BaseTabViewController {
    QY_CLASS(IWillViewController, BaseTabViewController)
public:
    IWillViewController();
};

class RedViewController : public BaseViewController,
                          public platform::TabBarControllerDelegate,
                          public platform::WebViewDidFailLoad {
    QY_CLASS(RedViewController, BaseViewController)
public:
    RedViewController() : BaseViewController("RedViewController") {}
    void viewDidLoad() override;
    void back() override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

private:
    std::shared_ptr<platform::WebView> m_webView;
};

class ShopViewController : public BaseViewController, public platform::WebViewDidFailLoad {
    QY_CLASS(ShopViewController, BaseViewController)
public:
    ShopViewController() : BaseViewController("ShopViewController") {}
    void viewDidLoad() override;
    void back() override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    // How far down the page's view starts on a system version (64 points on a version "7…").
    static double topFor(const std::string& systemVersion);

private:
    std::shared_ptr<platform::WebView> m_webView;
};

// The travel page: one picture under the navigation bar.
class TravViewController : public BaseViewController {
    QY_CLASS(TravViewController, BaseViewController)
public:
    TravViewController() : BaseViewController("TravViewController") {}
    void viewDidLoad() override;
    void back() override;
};

}  // namespace qy
