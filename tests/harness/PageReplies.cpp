/*
 * Feeds made-up service replies straight into the app's pages, with no server behind them.
 * Construction finds the registered controllers that take replies, launches the app and keeps one
 * loaded page of each. After that, handOne decodes a single byte input and sweep walks a list of
 * actions; both go through deliver for each page and then settle, which lets the app come to rest
 * before the next round. The kept pages live from one input to the next, so what earlier replies
 * left in them is still there when a later one arrives.
 */
#include "tests/harness/PageReplies.h"

#include "tests/harness/AppTest.h"
#include "tests/harness/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "net/DataCacheManager.h"
#include "net/HttpServiceDelegate.h"
#include "net/HttpServiceResponse.h"
#include "net/ServiceActions.h"
#include "net/WebServiceAsk.h"
#include "platform/core/AppHome.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/view/Application.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/NavigationController.h"
#include "platform/view/ViewController.h"
#include "platform/view/Window.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

namespace qy::testing {

using namespace platform;

namespace {

// A closed port: every transfer the pages start fails at once.
constexpr const char* kDeadRoot = "http://127.0.0.1:9";
// The app is made anew this often, so alerts and pushed pages do not pile up.
constexpr size_t kInputsPerLaunch = 64;

std::shared_ptr<ViewController> makePage(const std::string& name) {
    auto page = ClassRegistry::shared().createViewController(name);
    if (page) page->view();  // loaded, as every page is before its replies arrive
    return page;
}

}  // namespace

const std::vector<std::string>& PageReplies::actions() {
    // the app's own table of what it sends, so a new action is swept as soon as it is declared
    static const std::vector<std::string> all = [] {
        std::vector<std::string> routes;
        for (const auto& a : ServiceActions::all()) routes.push_back(a.route);
        return routes;
    }();
    return all;
}

std::string PageReplies::addressOf(const std::string& action) {
    const std::string root = WebServiceAsk::webServiceBaseUrl();
    // module actions go out as root + "/" + module/action, the root's own pages without it
    return action.find('/') == std::string::npos ? root + action : root + "/" + action;
}

// The settings must point at the dead root before the launch, since launching and loading pages
// may already send requests.
PageReplies::PageReplies() {
    m_home = makeScratchFolder("qingyu-replies");
    if (m_home.empty()) std::abort();
    auto& settings = Settings::shared();
    settings.clearOverrides();
    settings.setUserFile(m_home + "/no-user-settings.json");
    settings.reload();
    settings.pointAtServiceRoot(kDeadRoot);
    for (const auto& name : ClassRegistry::shared().controllerClassNames()) {
        // This instance only answers whether the class takes replies; its view is not loaded here,
        // and relaunch makes the page that is kept.
        auto page = ClassRegistry::shared().createViewController(name);
        if (std::dynamic_pointer_cast<HttpServiceDelegate>(page)) m_classNames.push_back(name);
    }
    relaunch();
}

PageReplies::~PageReplies() {
    // The pages go first, so tasks they leave behind still run while the loop and the home folder
    // exist; the folder is removed last.
    m_pages.clear();
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    Application::shared().reset();
    Window::resetKeyWindow();
    DataCacheManager::getInstance().idleAll();
    loop.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
}

void PageReplies::relaunch() {
    m_pages.clear();
    resetAppState(m_home);
    auto& loop = RunLoop::main();
    qy::launchApp();
    loop.runUntilIdle();
    loop.advance(3.0);
    // Built in the order of m_classNames, because deliver uses one index for both lists.
    for (const auto& name : m_classNames) m_pages.push_back(makePage(name));
}

void PageReplies::deliver(size_t index, const std::string& address, bool failure, bool fresh, std::string_view reply) {
    // A fresh page is held only by this call, so it can be freed on return with its reply's
    // after-effects still pending, unless the app itself keeps it.
    std::shared_ptr<ViewController> page =
        fresh ? makePage(m_classNames[index]) : std::static_pointer_cast<ViewController>(m_pages[index]);
    auto delegate = std::dynamic_pointer_cast<HttpServiceDelegate>(page);
    if (!delegate) return;
    HttpServiceResponse bridge(address, delegate);
    if (failure) {
        ServiceError error;
        error.kind = ServiceError::Kind::Transport;
        error.code = 7;
        // At most 64 bytes of the reply become the error text; a shorter reply is used whole.
        error.message = std::string(reply.substr(0, 64));
        bridge.requestFailed(error);
    } else {
        bridge.requestFinished(std::string(reply), Bytes(reply.begin(), reply.end()));
    }
    ++m_counts[m_classNames[index]];
}

void PageReplies::settle() {
    auto& loop = RunLoop::main();
    // toasts, animations and the pages' own timers run out; failed transfers report back
    loop.advance(6.0);
    loop.runUntilIdle();
    // Takes off pages the replies pushed, so the next round starts from the root page.
    if (auto app = sharedAppDelegate())
        if (auto nav = app->navigationController()) nav->popToRootViewController(false);
    loop.advance(1.0);
}

// Byte 0 picks the action, byte 1 holds the flags and the rest is the reply. With 10 actions, the
// bytes 23, 2, 'h', 'i' send "hi" as a success for action 3 (23 % 10) to fresh pages. Two bytes
// alone give an empty reply.
void PageReplies::handOne(const uint8_t* data, size_t size) {
    if (size < 2) return;
    // The 64th, 128th and so on input is handed to a newly launched app, not to the old one.
    if (++m_inputs % kInputsPerLaunch == 0) relaunch();
    const auto& all = actions();
    const std::string address = addressOf(all[data[0] % all.size()]);
    const bool failure = data[1] & 1, fresh = data[1] & 2;
    std::string_view reply(reinterpret_cast<const char*>(data + 2), size - 2);
    for (size_t i = 0; i < m_classNames.size(); ++i) deliver(i, address, failure, fresh, reply);
    settle();
}

void PageReplies::sweep(std::string_view reply) { sweep(reply, actions()); }

// Kept pages get the success and fresh ones the failure. Settling comes once per action, so with 3
// pages 6 deliveries overlap before the loop runs.
void PageReplies::sweep(std::string_view reply, const std::vector<std::string>& actions) {
    for (const auto& action : actions) {
        const std::string address = addressOf(action);
        for (size_t i = 0; i < m_classNames.size(); ++i) {
            deliver(i, address, false, false, reply);
            deliver(i, address, true, true, reply);
        }
        settle();
    }
}

}  // namespace qy::testing
