#pragma once
// "网上支付": the school's payment page for one fee item, in a web view. The page hands its
// links to an outside payment site ("appinterface://" followed by the site's address written
// without its colon) to the system browser.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class JxCostWebViewViewController : public BaseViewController, public platform::WebViewShouldStartLoad {
    QY_CLASS(JxCostWebViewViewController, BaseViewController)
public:

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

    void viewDidLoad() override;
    // The address is loaded on every appearance.
    void viewDidAppear(bool animated) override;

    // An "appinterface://" link goes to the system browser (only when it names an http or
    // https address) instead of loading here; any other link loads in the page.
    bool webViewShouldStartLoadWithRequest(platform::WebView& web, const std::string& url,
                                           platform::WebViewNavigationType type) override;

    // The address an "appinterface://" link stands for ("https//host/p" → "https://host/p"),
    // or none when the link is not one.
    static std::string outsideAddress(const std::string& link);

private:
    std::string m_url;
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
