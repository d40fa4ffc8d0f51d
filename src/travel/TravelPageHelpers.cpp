#include "travel/TravelPageHelpers.h"

#include "net/DataCacheManager.h"
#include "platform/core/Log.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TabBarController.h"
#include "ui/BackViewHelper.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

namespace qy::travel {

using namespace platform;

void showBackOnTabBar(BaseTabViewController& page, const std::shared_ptr<TabBarController>& tabBar) {
    if (!tabBar) return;
    auto item = tabBar->navigationItem();
    if (!item->leftBarButtonItem()) {
        std::weak_ptr<ViewController> weak = page.weak_from_this();
        item->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
            if (auto self = std::dynamic_pointer_cast<BaseTabViewController>(weak.lock())) self->back(nullptr);
        }));
    }
    if (auto left = item->leftBarButtonItem(); left && left->customView()) left->customView()->setHidden(false);
}

bool replyReachesPage(const ViewController& page) {
    // A closed page has left its navigation stack (a tab page with its tab bar).
    if (!page.navigationController()) return false;
    LoadingView::hideWithAnimated(true);
    return true;
}

void askFailed(const ViewController& page, const std::string& what, const std::string& why) {
    Log::debug("travel", what + " failed: " + why);
    if (!replyReachesPage(page)) return;
    ToastView::me()->show(kRequestFailed, 3.0);
}

void replyUnreadable(const std::string& what, const Value& json, const std::shared_ptr<WebServiceAsk>& ask) {
    Log::debug("travel", what + " unreadable: " + json.description());
    if (ask && ask->key()) DataCacheManager::getInstance().idleParam(ask->key());
    ToastView::me()->show(kRequestFailed, 3.0);
}

}  // namespace qy::travel
