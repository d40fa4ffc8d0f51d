#pragma once
// The page behind a banner link: loads its address once, on first appearance. A failed load
// is covered with a picture and tried once more; a later successful load takes the cover
// away again.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class WebHttpViewController : public BaseViewController,
                              public platform::WebViewDidStartLoad,
                              public platform::WebViewDidFinishLoad,
                              public platform::WebViewDidFailLoad {
    QY_CLASS(WebHttpViewController, BaseViewController)
public:
    static constexpr int kCoverTag = 99;


    // The address to show, set by the creator before the page appears.
    const std::string& request() const { return m_request; }
    void setRequest(std::string url) { m_request = std::move(url); }
    bool hasLoaded() const { return m_hasLoaded; }
    std::shared_ptr<platform::WebView> webView() const { return m_webView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void webViewDidStartLoad(platform::WebView& web) override;
    void webViewDidFinishLoad(platform::WebView& web) override;
    void webViewDidFailLoadWithError(platform::WebView& web, const platform::HttpError& error) override;

private:
    std::shared_ptr<platform::WebView> m_webView;
    std::string m_request;
    bool m_hasLoaded = false;
};

}  // namespace qy
