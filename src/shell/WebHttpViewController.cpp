/*
 * Loads the address on first appearance and steers a single retry by means of a tagged cover view.
 * A failure adds the cover and reloads; a further failure finds the cover and stops, and a
 * finished load removes it. The cover's presence is itself the retry state, so there is no
 * separate counter to keep in step.
 */
#include "shell/WebHttpViewController.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

using namespace platform;

namespace {

// The cover among the web view's own subviews (not deeper in the page's scroll view).
std::shared_ptr<View> coverOf(WebView& web) {
    for (const auto& sub : web.subviews())
        if (sub->tag() == WebHttpViewController::kCoverTag) return sub;
    return nullptr;
}

}  // namespace

void WebHttpViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<WebHttpViewController>(weak.lock())) self->backPage();
    }));
    setTitle("晴屿畅途");
    if (m_webView) m_webView->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
}

void WebHttpViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Appearing again, as when a page pushed over this one is popped, does not load the address a
    // second time.
    if (m_hasLoaded) return;
    m_hasLoaded = true;
    if (m_webView) m_webView->loadRequest(m_request);
}

void WebHttpViewController::webViewDidStartLoad(WebView&) { Log::debug("web", "开始加载！"); }

void WebHttpViewController::webViewDidFinishLoad(WebView& web) {
    Log::debug("web", "加载成功！");
    // Taking the cover away also renews the retry: a failure after this success is covered and
    // tried once more.
    if (auto cover = coverOf(web)) cover->removeFromSuperview();
}

void WebHttpViewController::webViewDidFailLoadWithError(WebView& web, const HttpError& error) {
    Log::debug("web", error.description());
    // A cover already there means the retry failed too; without this return an unreachable address
    // would reload endlessly.
    if (coverOf(web)) return;
    auto cover = std::make_shared<ImageView>(Image::named("main_bg.jpg"));
    cover->setFrame(Rect(0, 0, web.frame().width(), web.frame().height()));
    cover->setTag(kCoverTag);
    // Added before the reload, so that a failure of the reload finds it.
    web.addSubview(cover);
    web.reload();
}

QY_BINDINGS(WebHttpViewController) { return Table().outlet("webView", &Self::m_webView); }

QY_REGISTER_VIEW_CONTROLLER(WebHttpViewController)

}  // namespace qy
