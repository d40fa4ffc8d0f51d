#include "shell/WebViewController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

using namespace platform;

namespace {

std::string describe(const Rect& r) {
    return "{{" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + "}, {" + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + "}}";
}

}  // namespace

void WebViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<WebViewController>(weak.lock())) self->backPage();
    }));
    setTitle("晴屿畅途");
}

void WebViewController::setRequest(const std::string& url) {
    if (!m_webView) {
        auto page = view();
        m_webView = std::make_shared<WebView>(page->bounds());
        m_webView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        page->addSubview(m_webView);
        // Below the bar of the navigation controller that holds this page's own one; on the
        // app's single stack there is none, so the web view starts at the top.
        double barHeight = 0;
        if (auto nav = navigationController())
            if (auto outer = nav->navigationController())
                if (auto bar = outer->navigationBar()) barHeight = bar->frame().height();
        // The rest of the page's area: the page already lies below its own bars.
        const Rect b = page->bounds();
        m_webView->setFrame(Rect(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight)));
        Log::debug("web", "page " + describe(page->frame()) + " web view " + describe(m_webView->frame()));
    }
    m_webView->loadRequest(url);
}

QY_BINDINGS(WebViewController) { return Table(); }

QY_REGISTER_VIEW_CONTROLLER(WebViewController)

}  // namespace qy
