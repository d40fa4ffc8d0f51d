#include "app/AppDelegate.h"

#include <functional>
#include <utility>

#include "bus/LocationService.h"
#include "net/ServiceResponse.h"
#include "net/TicketWebServiceAsk.h"
#include "pay/PayReturn.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/draw/Image.h"
#include "platform/view/AlertView.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/Screen.h"
#include "platform/geometry/TextMetrics.h"
#include "app/AppHooks.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

namespace {
std::shared_ptr<AppDelegate>& sharedSlot() {
    static std::shared_ptr<AppDelegate> shared;
    return shared;
}
}  // namespace

std::shared_ptr<AppDelegate> sharedAppDelegate() { return sharedSlot(); }

namespace {
bool& preparesDuringSplash() {
    static bool on = true;
    return on;
}
bool& preparesHomePicture() {
    static bool on = true;
    return on;
}
}  // namespace

void AppDelegate::setPreparesDuringSplash(bool on) { preparesDuringSplash() = on; }
void AppDelegate::setPreparesHomePicture(bool on) { preparesHomePicture() = on; }

void AppDelegate::prepareHomeDuringSplash() {
    // The home screen's first frame needs its background decoded and its fonts loaded (tens of
    // milliseconds together); the splash stands for three seconds with nothing to do, so a
    // worker does both then. The picture is looked up here (reading its header only) and
    // decoded there; the fonts land in a measuring context the main thread takes over.
    std::shared_ptr<Image> background = preparesHomePicture() ? Image::named("main_bg.jpg") : nullptr;
    m_splashWork = std::make_unique<WorkQueue>("splash");
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_splashWork->dispatch([background, weak] {
        TextMetrics::prepareForMainThread(InterfaceFile::fontsInBundle());
        if (background) background->prepare();
        RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->m_splashWork.reset();
        });
    });
}

bool AppDelegate::applicationDidFinishLaunching(Application&, const Value& launchOptions) {
    const auto& device = DeviceProfile::current();
    if (device.systemVersionNumber() >= 7.0) {
        NavigationBar::setDefaultTitleTextColor(Color::white());
        // the system's back button and titled items, on the same blue bar
        NavigationBar::setDefaultTintColor(Color::white());
    }
    initShareSDK();
    m_window = std::make_shared<Window>(Rect(0, 0, device.screenWidth, device.screenHeight));
    AppHooks::startMapKit();
    LocationService::clearLastFix();

    if (preparesDuringSplash()) prepareHomeDuringSplash();
    m_window->setRootViewController(QyLang::loadNib("ViewController"));

    m_isTimer = false;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_timer = RunLoop::main().schedule(3.0, true, [weak](Timer&) {
        if (auto self = weak.lock()) self->onChange();
    });
    m_timer->fire();

    m_window->makeKeyAndVisible();

    if (PayReturn::isSingleTask()) {
        std::string url = launchOptions["UIApplicationLaunchOptionsURLKey"].stringValue();
        if (!url.empty()) parseURL(url);
    }
    sharedSlot() = shared_from_this();
    return true;
}

void AppDelegate::onChange() {
    if (!m_isTimer) {
        m_isTimer = true;
        return;
    }
    auto home = QyLang::loadNib("MainViewController");
    auto nav = std::dynamic_pointer_cast<NavigationController>(InterfaceFile::firstTopLevelObject("NavController").controller);
    if (!nav) nav = std::make_shared<NavigationController>();
    m_navigationController = nav;
    if (home) nav->setViewControllers({home}, false);
    m_window->setRootViewController(nav);
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void AppDelegate::requestJsonFinished(const Value& json, const std::string&) {
    Log::debug("AppDelegate", "json is the " + json.description());
}

void AppDelegate::paymentResult(const std::string& resultString) { deliverPayment(PayReturn::handleInAppResult(resultString)); }

bool AppDelegate::parseURL(const std::string& url) {
    deliverPayment(PayReturn::handleOpenURL(url));
    return true;
}

void AppDelegate::deliverPayment(const PayOutcome& outcome) {
    const PaymentWaits::Route to = m_paymentWaits.route(outcome);
    // A result that reaches nobody (no order of this run, or heard already) is only logged:
    // its alert would come from nowhere.
    if (outcome.alertText && to.reachesSomeone()) {
        auto alert = std::make_shared<AlertView>(PayReturn::kAlertTitle, *outcome.alertText,
                                                 std::weak_ptr<AlertViewDelegate>(), PayReturn::kAlertButton);
        alert->show();
    }
    if (to.page) outcome.deliverTo(to.page);
    else if (!to.paidWithoutPage.empty()) confirmPaidOrder(to.paidWithoutPage);
}

namespace {

// One confirmation of a paid order, carried to its outcome.
class OrderConfirmation : public HttpServiceJsonDelegate, public HttpServiceErrorDelegate {
public:
    explicit OrderConfirmation(std::function<void(bool confirmed)> done) : m_done(std::move(done)) {}
    void requestJsonFinished(const Value& json, const std::string&) override {
        // A reply without the service's envelope confirms nothing.
        auto response = ServiceResponse::initWithJson(json);
        finish(response && response->result()["array"]["success"] == Value("1"));
    }
    void requestError(const ServiceError& error, const std::string&) override {
        Log::debug("AppDelegate", "order confirmation failed: " + error.description());
        finish(false);
    }

private:
    void finish(bool confirmed) {
        if (auto done = std::exchange(m_done, nullptr)) done(confirmed);
    }
    std::function<void(bool)> m_done;
};

}  // namespace

void AppDelegate::confirmPaidOrder(const std::string& orderId) {
    if (m_confirmations.count(orderId)) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto receiver = std::make_shared<OrderConfirmation>([weak, orderId](bool confirmed) {
        auto self = weak.lock();
        if (!self) return;
        auto keep = self->m_confirmations[orderId];  // alive until this returns
        self->m_confirmations.erase(orderId);
        self->m_paymentWaits.setConfirmation(
            orderId, confirmed ? PaymentWaits::Confirmation::Confirmed : PaymentWaits::Confirmation::Failed);
        const std::string text =
            "订单" + orderId +
            (confirmed ? "支付成功，订票完成。\n\t系统稍后将会把订票信息以短信形式发送到您输入的手机中，请注意查收！"
                       : "支付成功，系统确认失败，请在我的车票中打开该订单，重新获取信息！");
        std::make_shared<AlertView>("在线支付", text, std::weak_ptr<AlertViewDelegate>(), "确定")->show();
    });
    m_confirmations[orderId] = receiver;
    m_paymentWaits.setConfirmation(orderId, PaymentWaits::Confirmation::Out);
    auto ask = std::make_shared<TicketWebServiceAsk>();
    ask->setAction("paySuccess");
    auto form = Value::dictionary();
    form.set("orderId", orderId);
    ask->asynAsk(form, false, false, receiver);
}

bool AppDelegate::applicationOpenURL(Application&, const std::string& url, const std::string&) { return parseURL(url); }

bool AppDelegate::applicationHandleOpenURL(Application&, const std::string& url) { return parseURL(url); }

}  // namespace qy
