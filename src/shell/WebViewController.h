#pragma once
// A plain web page that makes its web view when it is first given an address.

#include <memory>
#include <string>

#include "platform/view/Bindings.h"
#include "platform/view/WebView.h"
#include "ui/BaseViewController.h"

namespace qy {

class WebViewController : public BaseViewController {
    QY_CLASS(WebViewController, BaseViewController)
public:
    WebViewController() = default;

    void viewDidLoad() override;
    // The first call makes the web view below the navigation bar; every call loads the address.
    void setRequest(const std::string& url);
    std::shared_ptr<platform::WebView> webView() const { return m_webView; }

private:
    std::shared_ptr<platform::WebView> m_webView;
};

}  // namespace qy
