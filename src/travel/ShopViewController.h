/*
 * Declares a page that is also the delegate of its own web view, so a failed load is reported to
 * the page itself.
 */
#pragma once
// The shop page: one web page.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class ShopViewController : public BaseViewController, public platform::WebViewDidFailLoad {
    QY_CLASS(ShopViewController, BaseViewController)
public:
    void viewDidLoad() override;
    void back() override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

private:
    // Starts null and is filled through the "webView" outlet, so webView() can return null before
    // then.
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
