/*
 * Runs the launch sequence and hands payment results on. Launch builds the window and shows the
 * splash page while a worker gets the home screen ready, and a repeating timer then swaps the
 * splash for the navigation stack. The swap takes two calls of onChange, told apart by m_isTimer.
 * In-app payment answers and opened addresses take separate PayReturn handlers, and both end at
 * m_paymentOrders.
 */
#include "app/AppDelegate.h"

#include "bus/LocationService.h"
#include "pay/PayReturn.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/draw/Image.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/Screen.h"
#include "platform/geometry/TextMetrics.h"
#include "app/AppHooks.h"
#include "ui/QyLang.h"

namespace qy {

using namespace platform;

namespace {
// Returned by reference so that launch can assign through it; the pointer inside is empty until
// then.
std::shared_ptr<AppDelegate>& sharedSlot() {
    static std::shared_ptr<AppDelegate> shared;
    return shared;
}
}  // namespace

std::shared_ptr<AppDelegate> sharedAppDelegate() { return sharedSlot(); }

namespace {
// One switch for the whole process, not for each delegate. Launch reads it once, so a change after
// that has no effect on the splash in progress.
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
    // Held as a member because the queue must outlive this method; a non-null pointer also means
    // that preparation is still running.
    m_splashWork = std::make_unique<WorkQueue>("splash");
    // The queued work holds the delegate weakly, so an unfinished decode doesn't keep it alive.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_splashWork->dispatch([background, weak] {
        TextMetrics::prepareForMainThread(InterfaceFile::fontsInBundle());
        if (background) background->prepare();
        // The queue is released from the main loop, not from its own task: m_splashWork is then
        // touched by the main thread alone, and the queue isn't destroyed by the work it is
        // running.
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

    // Started before the splash page is loaded, so the worker can run while the main thread builds
    // that page.
    if (preparesDuringSplash()) prepareHomeDuringSplash();
    m_window->setRootViewController(QyLang::loadNib("ViewController"));

    m_isTimer = false;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_timer = RunLoop::main().schedule(3.0, true, [weak](Timer&) {
        if (auto self = weak.lock()) self->onChange();
    });
    // Firing at once uses up the first onChange call, which only sets m_isTimer. The next call, 3
    // seconds later, makes the swap; without this line the splash would stay for two periods, 6
    // seconds.
    m_timer->fire();

    m_window->makeKeyAndVisible();

    if (PayReturn::isSingleTask()) {
        std::string url = launchOptions["UIApplicationLaunchOptionsURLKey"].stringValue();
        if (!url.empty()) parseURL(url);
    }
    // Until this assignment, code run during launch gets null from sharedAppDelegate().
    sharedSlot() = shared_from_this();
    return true;
}

void AppDelegate::onChange() {
    if (!m_isTimer) {
        m_isTimer = true;
        return;
    }
    auto home = QyLang::loadNib("MainViewController");
    // The cast gives null when the interface file has no controller there or one of another type;
    // a plain navigation controller then takes its place.
    auto nav = std::dynamic_pointer_cast<NavigationController>(InterfaceFile::firstTopLevelObject("NavController").controller);
    if (!nav) nav = std::make_shared<NavigationController>();
    m_navigationController = nav;
    if (home) nav->setViewControllers({home}, false);
    m_window->setRootViewController(nav);
    // The timer repeats, so left running it would build a new home stack every 3 seconds.
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void AppDelegate::requestJsonFinished(const Value& json, const std::string&) {
    Log::debug("AppDelegate", "json is the " + json.description());
}

void AppDelegate::paymentResult(const std::string& resultString) {
    m_paymentOrders.deliver(PayReturn::handleInAppResult(resultString));
}

// Returns true for any address, whether or not it carried a payment result.
bool AppDelegate::parseURL(const std::string& url) {
    m_paymentOrders.deliver(PayReturn::handleOpenURL(url));
    return true;
}

bool AppDelegate::applicationOpenURL(Application&, const std::string& url, const std::string&) { return parseURL(url); }

bool AppDelegate::applicationHandleOpenURL(Application&, const std::string& url) { return parseURL(url); }

}  // namespace qy
