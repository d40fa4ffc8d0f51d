// Arbitrary page text through what the web view keeps of a page: its title, visible text and
// links resolved against the page's address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/view/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    (void)platform::WebView::extractTitle(html);
    (void)platform::WebView::extractText(html);
    for (const char* base : {"http://127.0.0.1:8080/site/notices/list.jsp?x=1", "https://h/", ""}) {
        for (const auto& link : platform::WebView::extractLinks(html, base)) (void)link.url.size();
        (void)platform::WebView::resolveUrl(base, html.substr(0, 256));
    }
    return 0;
}
