/*
 * Loads the address its opener set and watches each navigation the web view asks about. An address
 * holding the list marker reads the stored ids into m_reads; a later one holding the content
 * marker adds its notice id there and saves the whole list. The navigation check serves only as a
 * hook for this, so it returns true on every path.
 */
#include "shell/WebController.h"

#include "platform/core/Log.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationItem.h"
#include "shell/NoticeRead.h"
#include "ui/BackViewHelper.h"
#include "ui/BaseTabViewController.h"
#include "ui/ListFile.h"

namespace qy {

using namespace platform;

void WebController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The back item gets a weak reference, so its closure does not keep the page alive through the
    // page's own navigation item.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<WebController>(weak.lock())) self->backPage();
    }));
    setTitle(m_webtitle);
    if (!m_web) return;
    // The delegate is set before the load, so the first request already passes through the check
    // below.
    m_web->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
    m_web->loadRequest(m_URL);
}

void WebController::viewDidUnload() {
    BaseViewController::viewDidUnload();
    m_web.reset();
}

bool WebController::webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType) {
    Log::debug("web", url);
    if (url.find(NoticeRead::kListMarker) != std::string::npos) m_reads = readToArray(NoticeRead::kFileName);
    if (url.find(NoticeRead::kContentMarker) == std::string::npos) return true;

    const auto id = NoticeRead::noticeIdIn(url);
    if (!id) return true;
    // An id already in the list leaves the file untouched: with "12" stored, opening notice 12
    // again writes nothing.
    for (const auto& seen : m_reads.items())
        if (seen.isText() && seen.text() == *id) return true;
    // Without a list loaded first there is nothing to add to, and the write is refused.
    m_reads.append(Value(*id));
    writeToPlist(NoticeRead::kFileName, m_reads);
    return true;
}

void WebController::tabBarControllerDidSelect(TabBarController& tbc, const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    setTitle(vc->title());
    if (auto page = std::dynamic_pointer_cast<BaseTabViewController>(vc))
        page->onSelected(std::dynamic_pointer_cast<TabBarController>(tbc.shared_from_this()));
}

Value WebController::readToArray(const std::string& fileName) { return ListFile::readList(fileName); }

bool WebController::writeToPlist(const std::string& fileName, const Value& list) {
    return ListFile::writeList(fileName, list);
}

QY_BINDINGS(WebController) { return Table().outlet("web", &Self::m_web); }

QY_REGISTER_VIEW_CONTROLLER(WebController)

}  // namespace qy
