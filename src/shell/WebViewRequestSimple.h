#pragma once
// Loads a path under the web-service root into a web view. The address is the base, "/" and
// the path, taken as is: the root ends with "/", so a path that begins with "/" gives three
// slashes where they meet, and that is the address the services expect.

#include <string>

#include "platform/view/WebView.h"

namespace qy {

struct RequestSimple {
    // The base is the web-service root setting.
    static void loadUrl(platform::WebView& web, const std::string& path);
    static void loadUrl(platform::WebView& web, const std::string& path, const std::string& baseDomain);
};

}  // namespace qy
