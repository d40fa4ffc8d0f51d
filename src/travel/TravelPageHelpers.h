#pragma once
// Small helpers the travel-service pages share.

#include <memory>
#include <string>

#include "net/HttpServiceDelegate.h"
#include "net/WebServiceAsk.h"
#include "platform/core/Value.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "platform/view/TabBarController.h"
#include "platform/view/TableView.h"
#include "platform/view/View.h"
#include "platform/view/WebView.h"
#include "ui/BackViewHelper.h"
#include "ui/BaseTabViewController.h"
#include "ui/FailureTexts.h"
#include "ui/PageRequests.h"
#include "ui/BaseViewController.h"

namespace qy::travel {

// Pages taller than the 480-point screen the section was laid out for grow by the difference.
inline double extraHeight() { return platform::Screen::main().bounds().height() - 480.0; }

inline void grow(const std::shared_ptr<platform::View>& view, double by) {
    if (!view) return;
    platform::Rect f = view->frame();
    view->setFrame(platform::Rect(f.x(), f.y(), f.width(), f.height() + by));
}

// "result" "array" of a reply; anything that is not a list counts as none.
platform::Value resultArray(const platform::Value& json);
// "result" of a reply; none when the reply is no envelope.
platform::Value resultOf(const platform::Value& json);
// A list the pages can show: every element a record.
bool isListOfRecords(const platform::Value& list);

// A cell of the given interface file, reused by its file name.
template <class Cell>
std::shared_ptr<Cell> cellFrom(const std::shared_ptr<platform::TableView>& table, const std::string& file) {
    if (auto reused = std::dynamic_pointer_cast<Cell>(table->dequeueReusableCell(file))) return reused;
    auto cell = std::dynamic_pointer_cast<Cell>(platform::InterfaceFile::firstTopLevelObject(file).view);
    if (cell) cell->setReuseIdentifier(file);
    return cell;
}

// The back item of a page, running the given action.
template <class Page>
void setBackItem(Page& page, void (Page::*action)(const std::shared_ptr<platform::View>&)) {
    std::weak_ptr<platform::ViewController> weak = page.weak_from_this();
    page.navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak, action] {
        if (auto self = std::dynamic_pointer_cast<Page>(weak.lock())) ((*self).*action)(nullptr);
    }));
}
// The back item of a single page, running its back().
void setBackItem(BaseViewController& page);

// Loads the address in the page's web view, the page hearing when the load fails.
template <class Page>
void loadPage(Page& page, const std::shared_ptr<platform::WebView>& web, const std::string& url) {
    if (!web) return;
    web->setDelegate(std::weak_ptr<platform::WebViewDelegate>(std::static_pointer_cast<Page>(page.shared_from_this())));
    web->loadRequest(url);
}

// Pushes on the tab bar's navigation stack, or on the page's own when no tab bar shows it.
void pushFrom(BaseTabViewController& page, const std::shared_ptr<platform::ViewController>& next);

void setLeftButtonHidden(const std::shared_ptr<platform::TabBarController>& tabBar, bool hidden);

inline void popPage(platform::ViewController& page) {
    if (auto nav = page.navigationController()) nav->popViewController(true);
}

// Puts the tab page's back item (leaving the section) on the tab bar when it has no left
// button yet, and shows it.
void showBackOnTabBar(BaseTabViewController& page, const std::shared_ptr<platform::TabBarController>& tabBar);

// How a page asks for its data: the busy indicator, and the failure told.
inline PageAsk dataAsk() { return PageAsk{.failureText = kRequestFailed}; }

// A page's web page did not load: logged, and told while the page is on its stack.
void pageLoadFailed(BaseViewController& page, const std::string& what, const std::string& why);

// The reply lacks what the page asked for: the user is told, and the reply is forgotten so
// that the next visit asks the server again instead of showing it from memory.
void replyUnreadable(const std::string& what, const platform::Value& json, const std::shared_ptr<WebServiceAsk>& ask);

}  // namespace qy::travel
