/*
 * Sets up what the pages share and ties each page's requests to its appearing and disappearing.
 * Loading paints the view, installs the back button and only then lets the keyboard bar be made.
 * The back button set here and the interface file's actions all end in the virtual back(), so
 * overriding that one method changes where they lead.
 */
#include "ui/BaseViewController.h"

#include "net/DataCacheManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "ui/BackViewHelper.h"

namespace qy {

using namespace platform;

// Releases the stored action and whatever it captured before the other members are destroyed.
BaseViewController::~BaseViewController() { m_nextAction = nullptr; }

bool BaseViewController::isVersion7OrLater() { return DeviceProfile::current().systemVersionNumber() >= 7.0; }

std::shared_ptr<KeyBoardWithToolBar> BaseViewController::toolBar() const {
    // Only the making waits for viewDidLoad: a bar handed in through setToolBar is returned even
    // earlier. The member is mutable so that this const getter can keep what it makes.
    if (!m_toolBar && m_toolBarReady) {
        m_toolBar = KeyBoardWithToolBar::create();
        if (isViewLoaded()) m_toolBar->setLiftedView(const_cast<BaseViewController*>(this)->view());
    }
    return m_toolBar;
}

void BaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    backAble();
    m_toolBarReady = true;
    PageRequests::hideStrayBusy();
    if (isVersion7OrLater()) {
        if (auto bar = getStateBarView()) view()->addSubview(bar);
        Application::shared().setStatusBarStyle(StatusBarStyle::LightContent, false);
    }
}

void BaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    m_requests.pageAppears();
}

void BaseViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    m_requests.pageDisappears();
}

void BaseViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    DataCacheManager::getInstance().idleAll();
}

void BaseViewController::backAble() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->back();
    }));
}

// Pops only while this page is on top of its stack; with another page above it, or without a
// navigation controller, nothing happens.
void BaseViewController::back() {
    if (auto nav = navigationController()) {
        // pop this page, whatever lies above it
        if (nav->topViewController() == shared_from_this()) nav->popViewController(true);
    }
}

void BaseViewController::backPage() { back(); }

void BaseViewController::alertShow(const Value& message) {
    // The local name hides the method title(), even within its own initializer, hence this->.
    std::string title = this->title().empty() ? "提示" : this->title();
    auto alert = std::make_shared<AlertView>(title, message.description(), std::weak_ptr<AlertViewDelegate>(), "确定");
    alert->show();
}

QY_BINDINGS(BaseViewController) {
    return Table()
        .outlet("imageView", &Self::m_imageView)
        .outlet("scrollView1", &Self::m_scrollView1)
        .action("backPage:", &Self::backPage)
        .action("back", &Self::backPage);
}

}  // namespace qy
