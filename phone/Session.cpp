#include "phone/Session.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/Launch.h"
#include "phone/CommandLine.h"
#include "platform/core/AppHome.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileIO.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Window.h"
#include "platform/core/Settings.h"
#include "platform/draw/ScreenRenderer.h"
#include "platform/net/HttpClient.h"
#include "platform/view/View.h"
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

Session::Session() = default;

Session::~Session() {
    if (m_standin) m_standin->stop();
}

bool Session::start(const Options& options, bool virtualClock, std::string& error) {
    m_virtual = virtualClock;
    auto& loop = RunLoop::main();
    if (virtualClock)
        loop.setClock(std::make_shared<platform::VirtualClock>());
    else
        loop.setClock(std::make_shared<platform::MonotonicClock>());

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
    return http.activeTransfers() == 0 && http.queuedTransfers() == 0;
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

std::string Session::screen() const { return m_driver.screenText(); }

bool Session::writeShot(const std::string& path, std::string& error) const {
    if (path.empty()) {
        error = "shot needs a file name";
        return false;
    }
    bool written = false;
    RunLoop::main().runAsTask([&] { written = platform::ScreenRenderer::writeKeyWindowPng(path); });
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

}  // namespace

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
            done = asTask([&] { return m_driver.tapTag(tag); });
            if (!done) return fail("no view with tag " + std::to_string(tag) + " can be tapped on screen");
        } else {
            done = asTask([&] { return m_driver.tap(c.rest) || m_driver.tapTab(c.rest); });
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
        if (!asTask([&] { return m_driver.tapRow(section, row); }))
            return fail("no row " + std::to_string(row) + " in section " + std::to_string(section) + " on screen");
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
            done = view && asTask([&] { return m_driver.typeText(view, text); });
        } else {
            done = asTask([&] { return m_driver.typeText(field, text); });
        }
        if (!done) return fail("no field to type into: " + field);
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
        } else if (auto window = m_driver.window()) {
            over = window->hitTest({window->bounds().midX(), window->bounds().midY()});
        }
        if (!over || !asTask([&] { return m_driver.pan(over, move, 8); })) return fail("nothing to swipe there");
        settle();
        return r;
    }
    if (c.verb == "back") {
        if (!asTask([&] { return m_driver.goBack(); })) return fail("nothing to go back from");
        settle();
        return r;
    }
    if (c.verb == "wait") {
        double seconds = 0;
        if (c.args.size() != 1 || !parseSeconds(c.args[0], seconds)) return fail("wait needs a number of seconds");
        wait(seconds);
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
