#include "travel/ShopViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(ShopViewController) { return Table().outlet("webView", &Self::m_webView); }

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
        page->setFrame(Rect(f.x(), t, f.width(), f.height() - t));
        grow(page, extraHeight());
    }
    grow(m_webView, extraHeight());
    loadPage(*this, m_webView, Settings::shared().shopPageUrl());
}

void ShopViewController::back() { popPage(*this); }

void ShopViewController::webViewDidFailLoadWithError(WebView&, const HttpError& error) {
    pageLoadFailed(*this, "shop page", error.description());
}

QY_REGISTER_VIEW_CONTROLLER(ShopViewController)

}  // namespace qy
