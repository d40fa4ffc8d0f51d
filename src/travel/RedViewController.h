/*
 * Declares a page that holds one web view and is told of failed loads through WebViewDidFailLoad;
 * the view comes from the outlet binding, so webView() can return null before the interface is
 * loaded.
 */
#pragma once
// The welfare page: one web page.

#include <memory>

#include "platform/view/Bindings.h"
#include "platform/view/TabBarController.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class RedViewController : public BaseViewController,
                          public platform::TabBarControllerDelegate,
                          public platform::WebViewDidFailLoad {
    QY_CLASS(RedViewController, BaseViewController)
public:
    void viewDidLoad() override;
    void back() override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

private:
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
