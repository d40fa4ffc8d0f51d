/*
 * Shows the shop address from the settings in one web view, with a back item that pops the page
 * and load errors passed to pageLoadFailed.
 */
#include "travel/ShopViewController.h"

#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(ShopViewController) { return Table().outlet("webView", &Self::m_webView); }

void ShopViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e购");
    setBackItem(*this);
    // the page lies where its navigation controller puts it, below the bars
    if (auto page = view()) grow(page, extraHeight());
    grow(m_webView, extraHeight());
    // Comes last, when the frames are final; the page is passed along so that it can hear of a
    // failed load.
    loadPage(*this, m_webView, Settings::shared().shopPageUrl());
}

void ShopViewController::back() { popPage(*this); }

void ShopViewController::webViewDidFailLoadWithError(WebView&, const HttpError& error) {
    pageLoadFailed(*this, "shop page", error.description());
}

QY_REGISTER_VIEW_CONTROLLER(ShopViewController)

}  // namespace qy
