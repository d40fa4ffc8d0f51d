#include "phone/Session.h"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "phone/CommandLine.h"
#include "phone/Stats.h"
#include "platform/core/AppHome.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/view/Window.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/kits/PaymentClient.h"
#include "platform/view/Application.h"
#include "platform/view/WebView.h"
#include "platform/draw/Image.h"
#include "platform/kits/ImageCache.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/TextField.h"
#include "platform/net/HttpClient.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/Keyboard.h"
#include "platform/view/Control.h"
#include "platform/view/NavigationController.h"
#include "platform/view/SegmentedControl.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"
#include "standin/StandinServer.h"
#include "ui/LoadingView.h"
#include "ui/QyLang.h"

namespace qy::phone {

using platform::RunLoop;

namespace {

// Time a person takes between two steps: long enough for pushes and fades to end (the
// longest, the busy indicator's fade-out, takes half a second).
constexpr double kStepSeconds = 0.6;
// The longest wait for the network after one step (the client's own time-out is 10 s).
constexpr double kNetworkSeconds = 12.0;
constexpr int kStepsBetweenTrims = 25;

// The stand-in's base address from a URL that may name the web-service root itself.
std::string serviceBaseOf(std::string url) {
    if (auto at = url.find("/KovaltWebService"); at != std::string::npos) url = url.substr(0, at);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = int(v);
    return true;
}

bool parseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || v < 0 || v > 24 * 3600) return false;
    out = v;
    return true;
}

// One line for an address the app handed to the system.
std::string outsideLine(const std::string& url) {
    std::string shown = platform::Log::redact(url);
    std::string scheme = url.substr(0, url.find(':'));
    for (auto& ch : scheme) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme == "http" || scheme == "https") return "browser: " + shown;
    if (scheme == "tel" || scheme == "telprompt") {
        std::string number = url.substr(url.find(':') + 1);
        while (!number.empty() && number.front() == '/') number.erase(0, 1);
        return "dialled: " + number;
    }
    return "opened: " + shown;
}

std::string statusWord(int status) {
    switch (status) {
    case platform::PaymentClient::kPaid: return "paid";
    case platform::PaymentClient::kCancelled: return "cancelled";
    default: return "failed";
    }
}

// A long text cut for one line.
std::string oneLine(std::string text, size_t most = 240) {
    for (auto& ch : text)
        if (ch == '\n' || ch == '\r') ch = ' ';
    if (text.size() > most) {
        size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        text = text.substr(0, cut) + "…";
    }
    return text;
}

}  // namespace

// Lines other threads (the stand-in's sms) and observers hand in.
struct OutsideQueue {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
};

Session::Session() : m_outside(std::make_shared<OutsideQueue>()) {}

Session::~Session() {
    RunLoop::main().setTaskDescriber(nullptr);
    platform::WebView::setScriptObserver(nullptr);
    if (m_standin) m_standin->stop();
}

std::vector<std::string> Session::takeOutside() {
    std::vector<std::string> out;
    // what was opened is told once and then forgotten, so a long session does not keep every address
    auto& app = platform::Application::shared();
    for (const auto& url : app.openedURLs()) out.push_back(outsideLine(url));
    app.clearOpenedURLs();
    const auto& orders = platform::PaymentClient::shared().records();
    if (m_ordersTold > orders.size()) m_ordersTold = m_answersTold = 0;
    for (; m_ordersTold < orders.size(); ++m_ordersTold) {
        const auto& o = orders[m_ordersTold];
        // the order as handed over, without its signature
        std::string order = o.orderText.substr(0, o.orderText.find("&sign="));
        out.push_back("payment client: order " + oneLine(platform::Log::redact(order)) +
                      (o.signatureValid ? " (signature checks)" : " (signature does not check)"));
    }
    // answers in order, as each goes back to the app (or the payment ends unanswered)
    while (m_answersTold < orders.size() && (orders[m_answersTold].answered || orders[m_answersTold].ended)) {
        const auto& o = orders[m_answersTold++];
        if (o.ended) {
            out.push_back("payment client: payment of " +
                          platform::PaymentClient::orderField(o.orderText, "out_trade_no").value_or("?") +
                          " ended unanswered (another order handed over)");
            continue;
        }
        out.push_back("payment client answered: " + std::to_string(o.status) + " " + statusWord(o.status) +
                      (o.openedURL.empty() ? " (to the waiting page)" : " (reopening the app at " + o.urlScheme + "://safepay/)"));
        if (!o.notifyURL.empty()) out.push_back("payment service: notice of the payment posted to " + o.notifyURL);
    }
    for (auto& line : m_outside->take()) {
        // "sms: PHONE code CODE": the code is what a person would type next
        if (line.rfind("sms: ", 0) == 0)
            if (auto at = line.find(" code "); at != std::string::npos) m_lastCode = line.substr(at + 6);
        out.push_back(std::move(line));
    }
    return out;
}

bool Session::start(const Options& options, bool virtualClock, std::string& error) {
    m_virtual = virtualClock;
    auto& loop = RunLoop::main();
    std::shared_ptr<platform::Clock> clock;
    if (virtualClock)
        clock = std::make_shared<platform::VirtualClock>();
    else
        clock = std::make_shared<platform::MonotonicClock>();
    loop.setClock(clock);

    // The calendar: fixed at a known start in scripts (or where --now says), then moving
    // with the run loop's clock, so a wait of twenty minutes is twenty minutes of the day.
    std::string start = options.now.empty() && virtualClock ? kScriptStartTime : options.now;
    if (!start.empty()) {
        auto t = platform::CalendarClock::parseLocal(start);
        if (!t) {
            error = "not a time: " + start + " (expected YYYY-MM-DD HH:MM)";
            return false;
        }
        auto& calendar = platform::CalendarClock::shared();
        calendar.followClock(nullptr);
        calendar.setNow(*t);
        calendar.followClock(clock);
    }

    if (!options.device.empty()) {
        auto device = platform::DeviceProfile::parse(options.device);
        if (!device) {
            error = "not a device: " + options.device + " (expected e.g. 320x480@2,7.1)";
            return false;
        }
        platform::DeviceProfile::setCurrent(*device);
    }

    std::string home = options.home.empty() ? platform::AppHome::defaultRoot() : options.home;
    if (!platform::FileIO::createDirectories(home)) {
        error = "cannot use the home directory " + home;
        return false;
    }
    platform::AppHome::setRoot(home);

    if (options.serviceRoot.empty()) {
        // The stand-in stands for servers elsewhere: what starting it costs this thread is not
        // the app's start-up, and the figures leave it out.
        const double standinStart = threadCpuSeconds(), standinStartAll = processCpuSeconds();
        m_standin = std::make_unique<standin::StandinServer>();
        // the app's four transfers, the web views' and a margin; each idle worker is a stack
        m_standin->setWorkerCount(8);
        m_standin->setRecordLimit(0);  // the program reads no record of requests
        if (options.longLists > 0) m_standin->lengthenLists(options.longLists);
        // The app keeps addresses between runs (a school's service address), so the stand-in
        // takes the port of this home's last run again when it is free.
        const std::string portFile = home + "/standin.port";
        const int lastPort = std::atoi(platform::FileIO::readText(portFile, 16).value_or("0").c_str());
        if (!(lastPort > 0 && lastPort < 65536 && m_standin->start(lastPort)) && !m_standin->start(0)) {
            error = "the stand-in services could not start on a loopback port";
            return false;
        }
        m_portFile = portFile;
        m_standinStartCpu = {threadCpuSeconds() - standinStart, processCpuSeconds() - standinStartAll};
        m_serviceBase = m_standin->baseUrl();
        // the messages it "sends" to a phone reach the person here
        m_standin->setLog([queue = m_outside](const std::string& line) { queue->add(line); });
    } else {
        m_serviceBase = serviceBaseOf(options.serviceRoot);
        if (m_serviceBase.rfind("http://", 0) != 0 && m_serviceBase.rfind("https://", 0) != 0) {
            error = "not an http address: " + options.serviceRoot;
            return false;
        }
    }
    platform::Settings::shared().pointAtServiceRoot(m_serviceBase);

    platform::WebView::setScriptObserver([queue = m_outside](platform::WebView&, const std::string& script) {
        queue->add("web view ran: " + oneLine(platform::Log::redact(script)));
    });
    // A task among the slowest is told with the step it ran in and the page in front then.
    loop.setTaskDescriber([this] {
        std::string what = m_stepNumber == 0 ? std::string("start-up") : "step " + std::to_string(m_stepNumber) + " \"" + m_stepLine + "\"";
        if (auto page = m_driver.frontPage()) what += " on " + page->className();
        return what;
    });
    platform::ScreenRenderer::install();
    platform::ScreenRenderer::setDefersLargeDecodes(true);
    // So the home's background is decoded off the main loop when a shot first draws it, not
    // during the splash for a screen that may never be drawn.
    qy::AppDelegate::setPreparesHomePicture(false);
    qy::launchApp();
    // The port for the next run, written off the main thread (the write waits for the disk),
    // after the launch has swept the home of temporary files that interrupted writes left.
    if (!m_portFile.empty())
        platform::SaveQueue::shared().perform([path = m_portFile, port = std::to_string(m_standin->port())] {
            return platform::FileIO::writeFileAtomically(path, port);
        });
    settle();
    noteHomeReady();
    return true;
}

bool Session::networkIdle() const {
    auto& http = platform::HttpClient::shared();
    // suggestion asks run on their fields' queues and come back like replies
    // and the splash's worker: the three seconds of a real splash are plenty for it, so on the
    // virtual clock the splash waits for it as the real one would have
    auto app = qy::sharedAppDelegate();
    // and saves, whose outcome a page may tell; and pictures: a download is decoded on the
    // image cache's worker after its transfer, a bundle picture on the picture worker; and a
    // large web page, read and laid out on its worker
    return http.activeTransfers() == 0 && http.queuedTransfers() == 0 &&
           platform::ImageCache::shared().fetchesInFlight() == 0 && platform::Image::decodesInFlight() == 0 &&
           platform::AutocompleteTextField::fetchesInFlight() == 0 && !platform::SaveQueue::shared().isWriting() &&
           platform::WebView::pagesInPreparation() == 0 &&
           (!app || app->splashPreparationDone());
}

namespace {
// Whether the app's busy indicator is on screen, fading out included.
bool busyShown() {
    auto busy = qy::LoadingView::shareInstance();
    return busy->window() && !busy->isHidden() && busy->presentationAlpha() > 0.01;
}
}  // namespace

void Session::glance() {
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    // a person's glance at the screen: animations and timers go on, the network is not waited for
    constexpr double kTick = 0.1;
    for (double spent = 0; spent < kStepSeconds - 1e-9; spent += kTick) {
        loop.advance(kTick);
        loop.runUntilIdle();
    }
}

void Session::letHeldRepliesCome() {
    if (!m_holding) return;
    m_holding = false;
    if (m_standin) m_standin->releaseReplies();
}

void Session::settle() {
    if (m_noWait) {
        glance();
        return;
    }
    // replies held since a step that did not wait come now, after this step's own action
    letHeldRepliesCome();
    auto& loop = RunLoop::main();
    // A reply may start the next request: go round until the network is quiet.
    for (int round = 0; round < 8; ++round) {
        loop.runUntilIdle();
        if (networkIdle()) break;
        loop.runUntil([this] { return networkIdle(); }, kNetworkSeconds);
    }
    loop.runUntilIdle();
    // A request may start partway through (a location fix, a timer, a reply that asks again):
    // the step lasts until the network has been quiet for a person's pause, so what it started
    // has settled (its busy indicator faded) when the screen is shown. On the real clock each
    // tick runs the loop that long.
    constexpr double kTick = 0.1, kLongestStep = 4.0;
    double quiet = 0;
    for (double spent = 0; quiet < kStepSeconds - 1e-9 && spent < kLongestStep - 1e-9; spent += kTick) {
        loop.advance(kTick);
        quiet += kTick;
        if (!networkIdle()) {
            loop.runUntil([this] { return networkIdle(); }, kNetworkSeconds);
            quiet = 0;
        }
        loop.runUntilIdle();
        // a reply that came within the tick is still being told: its indicator is up or fading
        if (busyShown()) quiet = 0;
    }
}

void Session::wait(double seconds) {
    letHeldRepliesCome();
    auto& loop = RunLoop::main();
    if (!m_virtual) {
        loop.advance(seconds);
        return;
    }
    // In small steps, so a request a timer starts gets its reply before later timers fire.
    double left = seconds;
    while (left > 1e-9) {
        double step = std::min(left, 0.1);
        loop.advance(step);
        left -= step;
        if (!networkIdle()) loop.runUntil([this] { return networkIdle(); }, kNetworkSeconds);
        loop.runUntilIdle();
    }
}

std::vector<std::string> Session::pageClassNames() {
    return platform::ClassRegistry::shared().appControllerClassNames();
}

bool Session::openPage(const std::string& className, std::string& why) {
    auto names = pageClassNames();
    if (std::find(names.begin(), names.end(), className) == names.end()) {
        why = "no page class " + className + " (pages lists them)";
        return false;
    }
    auto nav = m_driver.frontNavigationController();
    if (!nav) {
        why = "no navigation stack on screen to open " + className + " on";
        return false;
    }
    // with its interface file when it has one, as the app's page loader makes it
    auto page = platform::InterfaceFile::exists(className) ? qy::QyLang::loadNib(className)
                                                           : platform::ClassRegistry::shared().createViewController(className);
    if (!page) {
        why = "page " + className + " could not be made";
        return false;
    }
    nav->pushViewController(page, true);
    return true;
}

std::string Session::screen() const { return m_driver.screenText(); }

std::optional<std::string> Session::notAShotPlace(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec && st.type() != fs::file_type::not_found) return "cannot look at it (" + ec.message() + ")";
    if (st.type() == fs::file_type::not_found) {
        // the new file's folder must be there: the shot makes none
        fs::path folder = fs::path(path).parent_path();
        if (folder.empty()) return std::nullopt;
        std::error_code folderError;
        const fs::file_status f = fs::status(folder, folderError);
        if (f.type() == fs::file_type::not_found) return "the folder " + folder.string() + " does not exist";
        if (f.type() != fs::file_type::directory) return folder.string() + " is not a folder";
        return std::nullopt;
    }
    switch (st.type()) {
        case fs::file_type::regular: return std::nullopt;
        case fs::file_type::directory: return std::string("it is a folder");
        case fs::file_type::symlink: return std::string("it is a symbolic link");
        case fs::file_type::block:
        case fs::file_type::character: return std::string("it is a device");
        case fs::file_type::fifo: return std::string("it is a pipe");
        case fs::file_type::socket: return std::string("it is a socket");
        default: return std::string("it is not a regular file");
    }
}

bool Session::writeShot(const std::string& path, std::string& error) const {
    if (path.empty()) {
        error = "shot needs a file name";
        return false;
    }
    // The PNG is written beside the path and renamed over it: only a new or regular file may be
    // replaced so, never a device, a pipe, a folder or a link (the thing itself would go).
    if (auto why = notAShotPlace(path)) {
        error = "cannot write " + path + ": " + *why;
        return false;
    }
    // A first drawing starts the decodes of large pictures not decoded yet on their worker;
    // the shot is what the screen shows once they have landed, a moment later.
    std::shared_ptr<platform::Image> image;
    RunLoop::main().runAsTask([&] { image = platform::ScreenRenderer::renderKeyWindow(); });
    if (platform::Image::decodesInFlight() > 0) {
        RunLoop::main().runUntil([] { return platform::Image::decodesInFlight() == 0; }, kNetworkSeconds);
        RunLoop::main().runAsTask([&] { image = platform::ScreenRenderer::renderKeyWindow(); });
    }
    // writing the file is the program's own work, not the app's: not a task of its loop
    const bool written = image && image->writePng(path);
    if (!written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {

// A user's action runs as one task of the main loop, so the loop's task times count it.
template <class F>
bool asTask(F&& action) {
    bool done = false;
    RunLoop::main().runAsTask([&] { done = action(); });
    return done;
}

// "TEXT @N": the text and N; none without the suffix.
std::optional<std::pair<std::string, int>> nthOf(const std::string& rest) {
    auto at = rest.rfind(" @");
    int n = 0;
    if (at == std::string::npos || at == 0 || !parseInt(rest.substr(at + 2), n) || n < 0) return std::nullopt;
    std::string text = rest.substr(0, at);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return std::nullopt;
    return std::make_pair(text, n);
}

std::string ordinal(int n) { return "#" + std::to_string(n) + " (from 0)"; }

}  // namespace

// Several things on a page may say the same (a "删除" on every row, four rating rows of the
// same segment titles): the N-th from the top, left to right on a row, is the one meant.
bool Session::tapNth(const std::string& text, int n) {
    struct Spot {
        platform::Rect at;  // in the window
        std::shared_ptr<platform::View> view;
        std::shared_ptr<platform::SegmentedControl> segment;
        platform::Rect segmentRect;  // in the segmented control
    };
    std::vector<Spot> controls, others;
    for (auto& v : m_driver.findAllText(text)) {
        if (std::dynamic_pointer_cast<platform::WebView>(v)) continue;  // its words are links (`link`)
        Spot s{v->convertRectToView(v->bounds(), nullptr), v, nullptr, {}};
        (std::dynamic_pointer_cast<platform::Control>(v) ? controls : others).push_back(s);
    }
    for (auto& v : m_driver.visibleViews()) {
        auto seg = std::dynamic_pointer_cast<platform::SegmentedControl>(v);
        if (!seg) continue;
        for (size_t i = 0; i < seg->numberOfSegments(); ++i)
            if (seg->titleForSegment(i) == text) {
                platform::Rect r = seg->rectForSegment(i);
                controls.push_back({seg->convertRectToView(r, nullptr), seg, seg, r});
            }
    }
    // as a plain tap does: what acts before what only says it
    auto& spots = controls.empty() ? others : controls;
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        return a.at.minY() != b.at.minY() ? a.at.minY() < b.at.minY() : a.at.minX() < b.at.minX();
    });
    if (n >= int(spots.size())) return false;
    const Spot& s = spots[size_t(n)];
    if (s.segment) return m_driver.tapPoint(s.segment, {s.segmentRect.midX(), s.segmentRect.midY()});
    return m_driver.tap(s.view);
}

namespace {
// "nowait STEP": the step, or none for a line without the prefix.
std::optional<std::string> withoutWaiting(const std::string& line) {
    constexpr std::string_view kPrefix = "nowait";
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    size_t after = start + kPrefix.size();
    if (after < line.size() && line[after] != ' ' && line[after] != '\t') return std::nullopt;
    size_t step = line.find_first_not_of(" \t", after);
    return step == std::string::npos ? std::string() : line.substr(step);
}

bool actsOnTheApp(const std::string& verb) {
    for (const char* v : {"tap", "row", "suggest", "type", "return", "alert", "swipe", "link", "back", "open"})
        if (verb == v) return true;
    return false;
}
}  // namespace

StepResult Session::execute(const std::string& line) {
    // "$code" stands for the last verification code a text message brought, as a person
    // reads it off the phone
    std::string command = line;
    if (auto at = command.find("$code"); at != std::string::npos) {
        if (m_lastCode.empty()) {
            StepResult r;
            r.ok = false;
            r.message = "no text message with a code has come yet";
            return r;
        }
        for (; at != std::string::npos; at = command.find("$code", at + m_lastCode.size()))
            command.replace(at, 5, m_lastCode);
    }
    ++m_stepNumber;
    m_stepLine = line;
    StepResult r;
    if (auto step = withoutWaiting(command)) {
        if (!actsOnTheApp(CommandLine::parse(*step).verb)) {
            r.ok = false;
            r.message = "nowait goes before a step that acts: tap, row, suggest, type, return, alert, swipe, link, back or open";
            return r;
        }
        m_noWait = m_holding = true;
        if (m_standin) m_standin->holdEverything();
        r = run(*step);
        m_noWait = false;
        if (!r.echo.empty()) r.echo = "nowait " + r.echo;
    } else {
        r = run(command);
    }
    r.outside = takeOutside();
    noteHomeReady();
    // Now and then the heap's free pages go back to the system, as a phone's allocator gives
    // back what closed pages freed; glibc keeps pages freed in the middle of its heap until
    // asked, and a long run would hold every page it ever touched. The program's own work
    // between steps, not a task of the app's loop.
    if (++m_stepsSinceTrim >= kStepsBetweenTrims) {
        m_stepsSinceTrim = 0;
        malloc_trim(0);
    }
    return r;
}

void Session::noteHomeReady() {
    if (m_homeReadyCpu) return;
    auto window = m_driver.window();
    auto nav = window ? std::dynamic_pointer_cast<platform::NavigationController>(window->rootViewController()) : nullptr;
    if (!nav || nav->viewControllers().empty() || nav->viewControllers().front()->className() != "MainViewController")
        return;
    m_homeReadyCpu = std::make_pair(threadCpuSeconds() - m_standinStartCpu.first,
                                    processCpuSeconds() - m_standinStartCpu.second);
}

StepResult Session::run(const std::string& line) {
    CommandLine c = CommandLine::parse(line);
    StepResult r;
    auto fail = [&](std::string why) {
        r.ok = false;
        r.message = std::move(why);
        r.showScreen = true;
        return r;
    };
    // A thing found that a finger cannot reach is refused with the reason ("确定 lies under
    // the keyboard"); what was not found at all, with `otherwise`.
    m_driver.takeWhyNot();
    auto failWhy = [&](const std::string& what, std::string otherwise) {
        std::string why = m_driver.takeWhyNot();
        return fail(why.empty() ? std::move(otherwise) : what + " " + why);
    };
    // Commands that act on the page refuse while an alert or sheet stands in front of it.
    auto overlayInFront = [&]() -> std::optional<StepResult> {
        if (!m_driver.hasAlert()) return std::nullopt;
        return fail("an alert or sheet is in front: answer it first (alert BUTTON)");
    };
    if (c.verb.empty()) {
        r.showScreen = false;
        return r;
    }
    if (c.verb == "screen") return r;
    if (c.verb == "quit" || c.verb == "exit") {
        m_quit = true;
        r.showScreen = false;
        return r;
    }
    if (c.verb == "help") {
        r.message = commandList();
        r.showScreen = false;
        return r;
    }
    if (c.verb == "tap") {
        if (c.rest.empty()) return fail("tap needs a text or #TAG");
        int tag = 0;
        bool done;
        if (c.rest.size() > 1 && c.rest[0] == '#' && parseInt(c.rest.substr(1), tag)) {
            done = asTask([&] { return m_driver.tapTag(tag); });
            if (!done) return failWhy(c.rest, "no view with tag " + std::to_string(tag) + " can be tapped on screen");
        } else if (auto nth = nthOf(c.rest)) {
            if (!asTask([&] { return tapNth(nth->first, nth->second); }))
                return failWhy(c.rest, "no " + ordinal(nth->second) + " \"" + nth->first + "\" on screen");
        } else {
            done = asTask([&] { return m_driver.tap(c.rest) || m_driver.tapTab(c.rest); });
            if (!done) return failWhy(c.rest, "no such text on screen: " + c.rest);
        }
        settle();
        return r;
    }
    if (c.verb == "row") {
        int section = 0, row = 0;
        bool okArgs = c.args.size() == 1 ? parseInt(c.args[0], row)
                                         : c.args.size() == 2 && parseInt(c.args[0], section) && parseInt(c.args[1], row);
        if (!okArgs || section < 0 || row < 0) return fail("row needs N or SECTION N (numbers from 0)");
        if (!asTask([&] { return m_driver.tapRow(section, row); }))
            return failWhy("row " + std::to_string(row) + " of section " + std::to_string(section),
                           "no row " + std::to_string(row) + " in section " + std::to_string(section) + " on screen");
        settle();
        return r;
    }
    if (c.verb == "suggest") {
        int row = 0;
        if (c.args.size() != 1 || !parseInt(c.args[0], row) || row < 0) return fail("suggest needs N (from 0)");
        if (!asTask([&] { return m_driver.tapSuggestion(row); }))
            return failWhy("suggestion " + std::to_string(row), "no suggestion " + std::to_string(row) + " on screen");
        settle();
        return r;
    }
    if (c.verb == "type") {
        if (c.args.size() < 2) return fail("type needs a field (its text, placeholder or #TAG) and the text");
        const std::string& field = c.args[0];
        const std::string& text = c.restAfterFirst;
        int tag = 0;
        // as a person who clears the field and types
        auto view = field.size() > 1 && field[0] == '#' && parseInt(field.substr(1), tag) ? m_driver.findTag(tag)
                                                                                           : m_driver.findField(field);
        if (auto tf = std::dynamic_pointer_cast<platform::TextField>(view); tf && tf->isSecureTextEntry()) {
            std::string dots;
            for (unsigned char ch : text)
                if ((ch & 0xC0) != 0x80) dots += "\u25CF";
            r.echo = "type " + field + " " + dots;
        }
        if (!view) return fail("no field to type into: " + field);
        // a field not being edited yet is tapped first, where a finger reaches it; one being
        // edited takes the keys, when nothing stands in front of them
        if (!view->isFirstResponder() && !m_driver.fingerPoint(view)) return failWhy(field, "no field to type into: " + field);
        if (auto keys = platform::Keyboard::keys(); view->isFirstResponder() && keys && !m_driver.fingerPoint(keys))
            return failWhy("the keyboard", "the keyboard cannot be reached");
        if (!asTask([&] { return m_driver.replaceText(view, text); })) return fail("no field to type into: " + field);
        settle();
        return r;
    }
    if (c.verb == "return") {
        // the keyboard's return key, on the field being edited
        auto edited = platform::Keyboard::editedView();
        if (!edited) return fail("no field is being edited: the keyboard is not up");
        if (auto keys = platform::Keyboard::keys(); keys && !m_driver.fingerPoint(keys))
            return failWhy("the keyboard", "the keyboard cannot be reached");
        bool done = asTask([&] {
            if (std::dynamic_pointer_cast<platform::TextField>(edited)) return m_driver.pressReturn(edited);
            return m_driver.typeText(edited, "\n");  // a text view takes a line break
        });
        if (!done) return fail("the field took no return");
        settle();
        return r;
    }
    if (c.verb == "alert") {
        if (c.rest.empty()) return fail("alert needs a button title");
        if (!asTask([&] { return m_driver.tapAlertButton(c.rest); })) return fail("no alert button: " + c.rest);
        settle();
        return r;
    }
    if (c.verb == "swipe") {
        // A finger drawn across the view showing TEXT (the middle of the screen without one).
        if (c.args.empty()) return fail("swipe needs a direction: left, right, up or down");
        const std::string& dir = c.args[0];
        platform::Point move;
        if (dir == "left") move = {-240, 0};
        else if (dir == "right") move = {240, 0};
        else if (dir == "up") move = {0, -300};
        else if (dir == "down") move = {0, 300};
        else return fail("swipe needs a direction: left, right, up or down");
        std::shared_ptr<platform::View> over;
        if (c.args.size() > 1) {
            over = m_driver.findText(c.restAfterFirst);
            if (!over) return fail("no such text on screen: " + c.restAfterFirst);
            if (!asTask([&] { return m_driver.pan(over, move, 8); })) return failWhy(c.restAfterFirst, "nothing to swipe there");
        } else {
            // a finger put down in the middle of the screen, on whatever lies there
            auto window = m_driver.window();
            const platform::Point middle = window ? platform::Point{window->bounds().midX(), window->bounds().midY()}
                                                  : platform::Point{0, 0};
            if (!window || !asTask([&] { return m_driver.panAt(middle, move, 8); }))
                return failWhy("the screen", "nothing to swipe there");
        }
        settle();
        return r;
    }
    if (c.verb == "link") {
        if (c.rest.empty()) return fail("link needs the text or address of a link on the page");
        if (!asTask([&] { return m_driver.tapLink(c.rest); })) return failWhy("the page", "no such link on the page: " + c.rest);
        settle();
        return r;
    }
    if (c.verb == "back") {
        if (!asTask([&] { return m_driver.goBack(); })) return failWhy("the back button", "nothing to go back from");
        settle();
        return r;
    }
    if (c.verb == "wait") {
        double seconds = 0;
        if (c.args.size() != 1 || !parseSeconds(c.args[0], seconds)) return fail("wait needs a number of seconds");
        wait(seconds);
        r.message = "time: " + platform::CalendarClock::formatLocal(platform::CalendarClock::shared().now(), "%Y-%m-%d %H:%M");
        return r;
    }
    if (c.verb == "pages") {
        std::string list;
        for (const auto& name : pageClassNames()) list += (list.empty() ? "" : "\n") + name;
        r.message = list;
        r.showScreen = false;
        return r;
    }
    if (c.verb == "open") {
        if (c.args.size() != 1) return fail("open needs a page class name (see pages)");
        if (auto refused = overlayInFront()) return *refused;
        std::string why;
        if (!openPage(c.args[0], why)) return fail(why);
        settle();
        return r;
    }
    if (c.verb == "shot") {
        std::string error;
        if (!writeShot(c.rest, error)) return fail(error);
        r.message = "wrote " + c.rest;
        r.showScreen = false;
        return r;
    }
    return fail("unknown command: " + c.verb + " (try help)");
}

}  // namespace qy::phone
