/*
 * Loads one welfare page, at a fixed path under the operator site's address, into the bound web
 * view, reports a failed load through pageLoadFailed and pops itself when back is called.
 */
#include "travel/RedViewController.h"

#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "travel/TravelPageHelpers.h"

namespace qy {

using namespace platform;
using namespace travel;

QY_BINDINGS(RedViewController) { return Table().outlet("webView", &Self::m_webView); }

void RedViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿公益");
    setBackItem(*this);
    // The address is read once, as the view loads; a later change of the setting reaches only
    // pages opened afterwards.
    loadPage(*this, m_webView, Settings::shared().operatorSiteUrl() + "/Mobile/MobileCommunity.aspx");
    grow(m_webView, extraHeight());
}

void RedViewController::back() { popPage(*this); }

void RedViewController::webViewDidFailLoadWithError(WebView&, const HttpError& error) {
    pageLoadFailed(*this, "welfare page", error.description());
}

QY_REGISTER_VIEW_CONTROLLER(RedViewController)

}  // namespace qy
