#include "phone/Session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "app/Launch.h"
#include "app/QyLang.h"
#include "phone/CommandLine.h"
#include "platform/core/AppHome.h"
#include "platform/core/CalendarClock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Window.h"
#include "platform/core/Settings.h"
#include "platform/draw/ScreenRenderer.h"
#include "platform/net/HttpClient.h"
#include "platform/view/AutocompleteTextField.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/InterfaceFile.h"
#include "platform/view/NavigationController.h"
#include "platform/view/View.h"
#include "platform/view/ViewController.h"
#include "standin/StandinServer.h"

namespace qy::phone {

using platform::RunLoop;

namespace {

// Time a person takes between two steps: long enough for pushes and fades to end.
constexpr double kStepSeconds = 0.4;
// The longest wait for the network after one step (the client's own time-out is 10 s).
constexpr double kNetworkSeconds = 12.0;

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

}  // namespace

std::optional<double> parseCalendarTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // the whole text is one of the three shapes, nothing left over
    auto whole = [&](const char* format, int fields, auto*... into) {
        int used = -1;
        return std::sscanf(text.c_str(), format, into..., &used) == fields && used == int(text.size());
    };
    bool shapeOk = whole("%4d-%2d-%2d %2d:%2d:%2d%n", 6, &y, &mo, &d, &h, &mi, &sec) ||
                   whole("%4d-%2d-%2d %2d:%2d%n", 5, &y, &mo, &d, &h, &mi) || whole("%4d-%2d-%2d%n", 3, &y, &mo, &d);
    if (!shapeOk || y < 1971 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    auto t = platform::CalendarClock::fromLocal(y, mo, d, h, mi, sec);
    // mktime rolls 31 February into March: such a day is not a date
    if (!t || platform::CalendarClock::localTime(*t).tm_mday != d) return std::nullopt;
    return t;
}

Session::Session() = default;

Session::~Session() {
    if (m_standin) m_standin->stop();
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
        auto t = parseCalendarTime(start);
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
        m_standin = std::make_unique<standin::StandinServer>();
        if (!m_standin->start(0)) {
            error = "the stand-in services could not start on a loopback port";
            return false;
        }
        m_serviceBase = m_standin->baseUrl();
    } else {
        m_serviceBase = serviceBaseOf(options.serviceRoot);
        if (m_serviceBase.rfind("http://", 0) != 0 && m_serviceBase.rfind("https://", 0) != 0) {
            error = "not an http address: " + options.serviceRoot;
            return false;
        }
    }
    platform::Settings::shared().pointAtServiceRoot(m_serviceBase);

    platform::ScreenRenderer::install();
    qy::launchApp();
    settle();
    return true;
}

bool Session::networkIdle() const {
    auto& http = platform::HttpClient::shared();
    // suggestion asks run on their fields' queues and come back like replies
    return http.activeTransfers() == 0 && http.queuedTransfers() == 0 &&
           platform::AutocompleteTextField::fetchesInFlight() == 0;
}

void Session::settle() {
    auto& loop = RunLoop::main();
    // A reply may start the next request: go round until the network is quiet.
    for (int round = 0; round < 8; ++round) {
        loop.runUntilIdle();
        if (networkIdle()) break;
        loop.runUntil([this] { return networkIdle(); }, kNetworkSeconds);
    }
    loop.runUntilIdle();
    if (m_virtual) {
        loop.advance(kStepSeconds);
        loop.runUntil([this] { return networkIdle(); }, kNetworkSeconds);
        loop.runUntilIdle();
    } else {
        loop.advance(kStepSeconds);  // on the real clock: runs the loop that long
    }
}

void Session::wait(double seconds) {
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
    auto page = platform::InterfaceFile::exists(className) ? qy::QyLang::loadNib(className, className)
                                                           : platform::ClassRegistry::shared().createViewController(className);
    if (!page) {
        why = "page " + className + " could not be made";
        return false;
    }
    nav->pushViewController(page, true);
    return true;
}

std::string Session::screen() const { return m_driver.screenText(); }

bool Session::writeShot(const std::string& path, std::string& error) const {
    if (path.empty()) {
        error = "shot needs a file name";
        return false;
    }
    if (!platform::ScreenRenderer::writeKeyWindowPng(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

StepResult Session::execute(const std::string& line) {
    CommandLine c = CommandLine::parse(line);
    StepResult r;
    auto fail = [&](std::string why) {
        r.ok = false;
        r.message = std::move(why);
        r.showScreen = true;
        return r;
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
        r.message = kCommandHelp;
        r.showScreen = false;
        return r;
    }
    if (c.verb == "tap") {
        if (c.rest.empty()) return fail("tap needs a text or #TAG");
        int tag = 0;
        bool done;
        if (c.rest.size() > 1 && c.rest[0] == '#' && parseInt(c.rest.substr(1), tag)) {
            done = m_driver.tapTag(tag);
            if (!done) return fail("no view with tag " + std::to_string(tag) + " can be tapped on screen");
        } else {
            done = m_driver.tap(c.rest) || m_driver.tapTab(c.rest);
            if (!done) return fail("no such text on screen: " + c.rest);
        }
        settle();
        return r;
    }
    if (c.verb == "row") {
        int section = 0, row = 0;
        bool okArgs = c.args.size() == 1 ? parseInt(c.args[0], row)
                                         : c.args.size() == 2 && parseInt(c.args[0], section) && parseInt(c.args[1], row);
        if (!okArgs || section < 0 || row < 0) return fail("row needs N or SECTION N (numbers from 0)");
        if (!m_driver.tapRow(section, row))
            return fail("no row " + std::to_string(row) + " in section " + std::to_string(section) + " on screen");
        settle();
        return r;
    }
    if (c.verb == "suggest") {
        int row = 0;
        if (c.args.size() != 1 || !parseInt(c.args[0], row) || row < 0) return fail("suggest needs N (from 0)");
        if (!m_driver.tapSuggestion(row)) return fail("no suggestion " + std::to_string(row) + " on screen");
        settle();
        return r;
    }
    if (c.verb == "type") {
        if (c.args.size() < 2) return fail("type needs a field (its text, placeholder or #TAG) and the text");
        const std::string& field = c.args[0];
        const std::string& text = c.restAfterFirst;
        int tag = 0;
        bool done;
        if (field.size() > 1 && field[0] == '#' && parseInt(field.substr(1), tag)) {
            auto view = m_driver.findTag(tag);
            done = view && m_driver.typeText(view, text);
        } else {
            done = m_driver.typeText(field, text);
        }
        if (!done) return fail("no field to type into: " + field);
        settle();
        return r;
    }
    if (c.verb == "alert") {
        if (c.rest.empty()) return fail("alert needs a button title");
        if (!m_driver.tapAlertButton(c.rest)) return fail("no alert button: " + c.rest);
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
        } else if (auto window = m_driver.window()) {
            over = window->hitTest({window->bounds().midX(), window->bounds().midY()});
        }
        if (!over || !m_driver.pan(over, move, 8)) return fail("nothing to swipe there");
        settle();
        return r;
    }
    if (c.verb == "back") {
        if (!m_driver.goBack()) return fail("nothing to go back from");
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
