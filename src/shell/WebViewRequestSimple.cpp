/*
 * The two-argument form fills in the configured root and passes on to the other, which joins the
 * address and loads it.
 */
#include "shell/WebViewRequestSimple.h"

#include "net/WebServiceAsk.h"

namespace qy {

void RequestSimple::loadUrl(platform::WebView& web, const std::string& path) {
    loadUrl(web, path, WebServiceAsk::webServiceBaseUrl());
}

void RequestSimple::loadUrl(platform::WebView& web, const std::string& path, const std::string& baseDomain) {
    web.loadRequest(baseDomain + "/" + path);
}

}  // namespace qy
