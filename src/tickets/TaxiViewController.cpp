/*
 * Collects a name and a phone number and opens the partner's web app with both in its address. A
 * tap runs goJiaoche, which reads the two fields, stops with a toast at the first empty one,
 * builds the address with webAppAddress and pushes a JcWebViewController that carries it. A field
 * that is not connected counts as empty.
 */
#include "tickets/TaxiViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Screen.h"
#include "tickets/JcWebViewController.h"
#include "ui/BackViewHelper.h"
#include "ui/QyLang.h"
#include "ui/ToastView.h"

namespace qy {

using namespace platform;

void TaxiViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("晴屿e的");
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setLeftBarButtonItem(BackViewHelper::newBackItem(weak, [weak] {
        if (auto self = std::dynamic_pointer_cast<TaxiViewController>(weak.lock())) self->back();
    }));
    // The background grows by what the screen has beyond a height of 480: at 568 it becomes 88
    // taller. Its origin is moved to 0, 0.
    if (auto background = imageView()) {
        const Rect f = background->frame();
        double height = f.height() + (Screen::main().bounds().height() - 480);
        background->setFrame(Rect(0, 0, f.width(), height));
    }
    if (auto bar = toolBar()) bar->setControlList({m_un, m_pw});
}

void TaxiViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

// A name "A&B" goes in as "&name=A%26B". The base address must carry no query of its own, since
// "?method=" is appended to it.
std::string TaxiViewController::webAppAddress(const std::string& name, const std::string& phone,
                                              const std::string& deviceId) {
    const auto& settings = Settings::shared();
    // Every value encoded whole: an "&" or "=" typed into a field stays inside that field.
    return settings.taxiWebAppUrl() + "?method=toMainPage&apikey=" + urlEncode(settings.taxiApiKey()) +
           "&name=" + urlEncode(name) + "&phone=" + urlEncode(phone) + "&deviceId=" + urlEncode(deviceId);
}

void TaxiViewController::goJiaoche(const std::shared_ptr<View>&) {
    const std::string name = m_un ? m_un->text() : std::string();
    // The text of m_pw is sent as the "phone" value.
    const std::string phone = m_pw ? m_pw->text() : std::string();
    if (name.empty()) {
        ToastView::me()->show("请输入用户名！", 3.0);
        return;
    }
    if (phone.empty()) {
        ToastView::me()->show("请输入密码！", 3.0);
        return;
    }
    auto page = std::dynamic_pointer_cast<JcWebViewController>(QyLang::loadNib("JcWebViewController"));
    if (!page) return;
    // Given before the push, so the page has its address by the time it is shown.
    page->setJcUrl(webAppAddress(name, phone, DeviceProfile::current().vendorIdentifier()));
    view()->endEditing(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

QY_BINDINGS(TaxiViewController) {
    return Table()
        .outlet("un", &Self::m_un)
        .outlet("pw", &Self::m_pw)
        .outlet("jc", &Self::m_jc)
        .action("goJiaoche:", &Self::goJiaoche);
}

QY_REGISTER_VIEW_CONTROLLER(TaxiViewController)

}  // namespace qy
