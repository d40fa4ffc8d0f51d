#include "tests/harness/AppTest.h"

#include "tests/harness/ScratchFolder.h"

#include "app/AppDelegate.h"

#include <cstdlib>
#include <filesystem>

#include "app/Launch.h"
#include "net/DataCacheManager.h"
#include "net/ServiceActions.h"
#include "platform/core/AppHome.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/view/Application.h"
#include "platform/view/NavigationController.h"
#include "platform/view/WebView.h"
#include "platform/view/Window.h"
#include "ui/BaseViewController.h"
#include "ui/LoadingView.h"
#include "ui/ToastView.h"

namespace qy::testing {

using namespace platform;

namespace {

bool networkQuiet() {
    // saves too: what a page tells of its own write comes back like a reply; and a large web
    // page, read and laid out on its worker after its transfer
    return HttpClient::shared().activeTransfers() == 0 && HttpClient::shared().queuedTransfers() == 0 &&
           DataCacheManager::getInstance().inFlightCount() == 0 && !SaveQueue::shared().isWriting() &&
           WebView::pagesInPreparation() == 0;
}

}  // namespace

standin::StandinServer& AppTest::standin() {
    static standin::StandinServer* server = [] {
        auto* s = new standin::StandinServer();  // lives for the test program
        if (!s->start(0)) std::abort();
        return s;
    }();
    return *server;
}

void resetAppState(const std::string& home) {
    // The last test's saves reach its home before that goes, as at the app's end; nothing
    // pending carries over into the next test.
    SaveQueue::shared().flush();
    SaveQueue::shared().reset();
    auto& loop = RunLoop::main();
    loop.reset();
    loop.setClock(std::make_shared<VirtualClock>());
    AppHome::setRoot(home);
    DeviceProfile::reset();
    UserDefaults::resetStandard();
    NotificationCenter::defaultCenter().reset();
    Application::shared().reset();
    Window::resetKeyWindow();
    LoadingView::hideWithAnimated(false);
    if (auto toast = ToastView::me()) toast->hidden();
    DataCacheManager::getInstance().idleAll();
    // no test waits out a real splash, so the worker that readies the home during one is off
    qy::AppDelegate::setPreparesDuringSplash(false);
    HttpClient::shared().clearCookies();
    HttpClient::shared().setTimeoutLimit(0);
    HttpClient::shared().setReplyLimit(0);
}

std::string AppTest::toast() {
    auto t = ToastView::me();
    return t && t->isShowing() ? t->message() : std::string();
}

bool AppTest::busyShown() {
    auto v = LoadingView::shareInstance();
    return v->superview() != nullptr && v->alpha() > 0;
}

void AppTest::SetUp() {
    auto& server = standin();
    server.clearRequests();
    server.clearFaults();
    server.loadDataDir(QY_STANDIN_DATA);

    m_lenientBinding = setBindingFaultHandler([](const std::string& message) { ADD_FAILURE() << message; });
    // A main-loop task that waits for the disk stalls the screen: writes go to the save queue.
    FileIO::setMainLoopSyncHook(
        [](const std::string& path) { ADD_FAILURE() << "a main-loop task waited for the disk writing " << path; });
    // Every address the app posts to is declared in its table of service actions.
    qy::ServiceActions::setUndeclaredHandler([](const std::string& address, const std::string& use) {
        ADD_FAILURE() << "undeclared service action (" << use << "): " << address;
    });

    m_home = makeScratchFolder("qingyu-test");
    ASSERT_FALSE(m_home.empty());

    auto& settings = Settings::shared();
    settings.clearOverrides();
    settings.setUserFile(m_home + "/no-user-settings.json");
    settings.reload();
    settings.pointAtServiceRoot(server.baseUrl());
    resetAppState(m_home);
}

void AppTest::TearDown() {
    // A hold the test left on would only end in the client's time-out.
    standin().releaseReplies();
    // Let transfers still in flight finish so their replies do not reach the next test.
    // A cache key left in flight would hold its waiters and never be asked again.
    RunLoop::main().runUntil(networkQuiet, 5.0);
    resetAppState(m_home);
    setBindingFaultHandler(std::move(m_lenientBinding));
    FileIO::setMainLoopSyncHook(nullptr);
    qy::ServiceActions::setUndeclaredHandler(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
}

void AppTest::launch(bool pastSplash) {
    qy::launchApp();
    RunLoop::main().runUntilIdle();
    if (pastSplash) RunLoop::main().advance(3.0);
}

void AppTest::limitTimeouts(double seconds) { HttpClient::shared().setTimeoutLimit(seconds); }

bool AppTest::waitFor(const std::function<bool()>& pred, double seconds) {
    return RunLoop::main().runUntil(pred, seconds);
}

bool AppTest::waitForRequests(const std::string& action, size_t n, double seconds) {
    auto& server = standin();
    return waitFor([&] { return (action.empty() ? server.requestCount() : server.requestsFor(action).size()) >= n; }, seconds);
}

bool AppTest::waitForHeld(const std::string& action, size_t n, double seconds) {
    return waitFor([&] { return standin().heldCount(action) >= n; }, seconds);
}

bool AppTest::popAndFree(std::shared_ptr<ViewController> page, double seconds) {
    std::weak_ptr<ViewController> gone = page;
    auto nav = page ? page->navigationController() : nullptr;
    page.reset();
    if (nav) nav->popViewController(false);
    m_driver.advance(seconds);
    if (gone.expired()) return true;
    auto held = gone.lock();
    auto* base = dynamic_cast<BaseViewController*>(held.get());
    return base && base->requests().keptForCommits() > 0 && held.use_count() - 1 == base->requests().keptForCommits();
}

bool AppTest::keepConnections() {
    constexpr int kKept = 4;
    auto answered = std::make_shared<int>(0);
    for (int i = 0; i < kKept; ++i) {
        HttpRequest request(Settings::shared().webServiceBaseUrl() + "common/getNoticeNum");
        request.method = "POST";
        HttpClient::shared().start(std::move(request), [answered](const HttpReply* reply, const HttpError*) {
            if (reply) ++*answered;
        });
    }
    return waitFor([answered] { return *answered == kKept; }) && waitForQuiet();
}

bool AppTest::waitForQuiet(double seconds) {
    // a reply may send the next ask, so quiet must still hold once its tasks have run
    for (int round = 0; round < 20; ++round) {
        if (!waitFor(networkQuiet, seconds)) return false;
        if (RunLoop::main().runUntilIdle() == 0 && networkQuiet()) return true;
    }
    return false;
}

bool AppTest::waitForText(const std::string& text, double seconds) {
    return waitFor([&] { return m_driver.findText(text) != nullptr; }, seconds);
}

}  // namespace qy::testing
