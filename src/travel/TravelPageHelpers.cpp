/*
 * Reads server replies into values the travel pages can test, and wires their navigation and
 * failure messages. The reply readers answer a missing envelope or a wrong shape with an empty
 * Value, so callers check the result instead of handling errors. Tab pages work on the navigation
 * item of their tab bar, which the tabs share, while single pages work on their own.
 */
#include "travel/TravelPageHelpers.h"

#include <algorithm>

#include "net/DataCacheManager.h"
#include "net/ServiceResponse.h"
#include "platform/core/Log.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/TabBarController.h"
#include "ui/BackViewHelper.h"
#include "ui/ToastView.h"

namespace qy::travel {

using namespace platform;

Value resultArray(const Value& json) {
    auto envelope = ServiceResponse::initWithJson(json);
    if (!envelope) return {};
    Value list = envelope->result()["array"];
    return list.isArray() ? list : Value();
}

Value resultOf(const Value& json) {
    auto envelope = ServiceResponse::initWithJson(json);
    return envelope ? envelope->result() : Value();
}

// An empty list passes, since all_of holds over no elements; a list of one record and one number
// fails.
bool isListOfRecords(const Value& list) {
    if (!list.isArray()) return false;
    const auto& items = list.items();
    return std::all_of(items.begin(), items.end(), [](const Value& v) { return v.isDict(); });
}

void setBackItem(BaseViewController& page) {
    // The action captures the page weakly, so the button does not prolong the page's life; once
    // the page is gone, lock() gives null and a tap does nothing.
    std::weak_ptr<ViewController> weak = page.weak_from_this();
    page.navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->back();
    }));
}

void pushFrom(BaseTabViewController& page, const std::shared_ptr<ViewController>& next) {
    if (!next) return;
    // This is the tab bar stored by onSelected. When it is alive the push goes through it alone:
    // if it has no navigation controller, nothing is pushed and the page's own stack is not tried.
    if (page.tabBarController()) {
        page.pushViewController(next);
    } else if (auto nav = page.navigationController()) {
        nav->pushViewController(next, true);
    }
}

void setLeftButtonHidden(const std::shared_ptr<TabBarController>& tabBar, bool hidden) {
    if (!tabBar) return;
    // Works on the custom view, so a left item without one stays as it is.
    if (auto left = tabBar->navigationItem()->leftBarButtonItem(); left && left->customView())
        left->customView()->setHidden(hidden);
}

void showBackOnTabBar(BaseTabViewController& page, const std::shared_ptr<TabBarController>& tabBar) {
    if (!tabBar) return;
    auto item = tabBar->navigationItem();
    // The first tab page to get here installs the button; later pages find it in place and only
    // unhide it, so its action stays bound to that first page.
    if (!item->leftBarButtonItem()) {
        std::weak_ptr<ViewController> weak = page.weak_from_this();
        item->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
            if (auto self = std::dynamic_pointer_cast<BaseTabViewController>(weak.lock())) self->back(nullptr);
        }));
    }
    // Read again because the item may have been set just above; this also undoes an earlier
    // setLeftButtonHidden(true).
    if (auto left = item->leftBarButtonItem(); left && left->customView()) left->customView()->setHidden(false);
}

void pageLoadFailed(BaseViewController& page, const std::string& what, const std::string& why) {
    Log::debug("travel", what + " failed: " + why);
    // Logged before this test, so a failure after the page has gone still leaves a trace but shows
    // no message.
    if (page.requests().pageGone()) return;
    ToastView::me()->show(kRequestFailed, 3.0);
}

void replyUnreadable(const std::string& what, const Value& json, const std::shared_ptr<WebServiceAsk>& ask) {
    Log::debug("travel", what + " unreadable: " + json.description());
    if (ask && ask->key()) DataCacheManager::getInstance().idleParam(ask->key());
    ToastView::me()->show(kRequestFailed, 3.0);
}

}  // namespace qy::travel
