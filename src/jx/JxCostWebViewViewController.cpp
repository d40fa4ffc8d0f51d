/*
 * Shows the payment page and decides where each link goes. The caller sets the address first;
 * every appearance then loads it, and each navigation passes through the delegate method, which
 * lets ordinary links load and takes bridge links out. Those are rewritten to a normal address,
 * checked, and only then given to the system browser.
 */
#include "jx/JxCostWebViewViewController.h"

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"

namespace qy {

using namespace platform;

namespace {

const std::string kBridge = "appinterface://";

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// "appinterface://…", the page's own links to the outside.
bool isBridgeLink(const std::string& url) {
    const UrlParts parts = splitUrl(url);
    return parts.scheme == "appinterface" && parts.authority;
}

bool isWebAddress(const std::string& url) {
    const UrlParts parts = splitUrl(url);
    return (parts.scheme == "http" || parts.scheme == "https") && !parts.host.empty();
}

}  // namespace

void JxCostWebViewViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("网上支付");
    // Without this the web view would not ask the page about links, and bridge links would never
    // reach the browser.
    if (m_webView) m_webView->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
}

void JxCostWebViewViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (m_webView && !m_url.empty()) m_webView->loadRequest(m_url);
}

std::string JxCostWebViewViewController::outsideAddress(const std::string& link) {
    if (!isBridgeLink(link)) return {};
    const std::string rest = link.substr(kBridge.size());
    if (startsWith(rest, "https//")) return "https://" + rest.substr(7);
    if (startsWith(rest, "http//")) return "http://" + rest.substr(6);
    return rest;
}

bool JxCostWebViewViewController::webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType) {
    if (!isBridgeLink(url)) return true;
    Log::debug("jx", "打开系统浏览器！");
    const std::string address = outsideAddress(url);
    // The scheme must be http or https and the host not empty, so a bridge link to "tel:123" is
    // logged and not opened.
    if (isWebAddress(address)) {
        Application::shared().openURL(address);
    } else {
        Log::debug("jx", "not a web address, not opened: " + address);
    }
    // A bridge link is refused here whether or not it was opened, so the payment page stays in
    // view.
    return false;
}

QY_BINDINGS(JxCostWebViewViewController) { return Table().outlet("webView", &Self::m_webView); }
QY_REGISTER_VIEW_CONTROLLER(JxCostWebViewViewController)

}  // namespace qy
