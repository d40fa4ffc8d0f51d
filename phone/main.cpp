// qingyu: the app as a person uses it here. It starts the app with the stand-in services
// and shows the screen as text after every step; a script runs the same commands on the
// virtual clock; --shot writes PNG screenshots of a short tour.

#include <malloc.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "phone/Options.h"
#include "phone/Session.h"
#include "phone/Stats.h"
#include "phone/Tour.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"

using namespace qy::phone;

namespace {

void printScreen(const Session& session) {
    std::cout << "---- screen ----\n" << session.screen();
    std::string s = session.screen();
    if (!s.empty() && s.back() != '\n') std::cout << '\n';
    std::cout << "----------------" << std::endl;
}

// What left the app during the step, before the screen it left.
void printOutside(const StepResult& r) {
    for (const auto& line : r.outside) std::cout << line << "\n";
}

int runScript(Session& session, const std::string& path) {
    // Read a line at a time: a script held whole would grow the program with its length, and
    // the tour benchmark's memory figure would count the script's text as the app's growth.
    std::ifstream file;
    if (path != "-") {
        file.open(path);
        if (!file) {
            std::fprintf(stderr, "qingyu: cannot read %s\n", path.c_str());
            return 2;
        }
    }
    std::istream& in = path == "-" ? std::cin : file;
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        StepResult r = session.execute(line);
        const std::string& shown = r.echo.empty() ? line : r.echo;
        if (!r.outside.empty()) {
            std::cout << "> " << shown << "\n";
            printOutside(r);
        }
        if (!r.ok) {
            std::fprintf(stderr, "qingyu: line %zu: %s: %s\n", number, shown.c_str(), r.message.c_str());
            printScreen(session);
            return 1;
        }
        if (session.quitRequested()) break;
        if (!r.showScreen && r.message.empty()) continue;  // blank and comment lines
        if (r.outside.empty()) std::cout << "> " << shown << "\n";
        if (!r.message.empty()) std::cout << r.message << "\n";
        if (r.showScreen) printScreen(session);
    }
    return 0;
}

// Reads commands from the terminal while the run loop keeps turning on the real clock.
int runInteractive(Session& session) {
    std::cout << "qingyu: " << kCommandHelp << "\n";
    printScreen(session);
    std::string pending;
    auto prompt = [] { std::cout << "qingyu> " << std::flush; };
    prompt();
    auto& loop = platform::RunLoop::main();
    bool eof = false;
    while (!session.quitRequested() && !eof) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int n = ::poll(&p, 1, 50);
        if (n > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char buf[4096];
            ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got <= 0) {
                eof = true;
            } else {
                pending.append(buf, size_t(got));
            }
        }
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos && !session.quitRequested()) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            StepResult r = session.execute(line);
            printOutside(r);
            if (!r.ok) std::cout << "qingyu: " << r.message << "\n";
            else if (!r.message.empty()) std::cout << r.message << "\n";
            if (r.showScreen) printScreen(session);
            if (!session.quitRequested()) prompt();
        }
        loop.runUntilIdle();
    }
    if (eof) std::cout << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A phone's allocator does not give every thread a heap of its own; glibc's default does
    // (up to eight per core, each keeping its freed pages), which would let the stand-in's
    // and the workers' threads, not the app, decide the memory figure. Two heaps are shared.
    mallopt(M_ARENA_MAX, 2);
    const double cpuAtMain = processCpuSeconds(), mainThreadCpuAtMain = threadCpuSeconds();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "qingyu: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    if (options->help) {
        std::cout << usage();
        return 0;
    }
    Session session;
    bool scripted = !options->script.empty() || !options->shotDir.empty();
    if (!session.start(*options, scripted, error)) {
        std::fprintf(stderr, "qingyu: %s\n", error.c_str());
        return 2;
    }
    int status = !options->shotDir.empty() ? runTour(session, options->shotDir)
                 : !options->script.empty() ? runScript(session, options->script)
                                            : runInteractive(session);
    // The app ends here: its pending saves are written before the process goes.
    platform::Application::shared().terminate();
    if (options->stats) {
        StartupCpu startup;
        if (auto ready = session.homeReadyCpu())
            startup = {ready->first - mainThreadCpuAtMain, ready->second - cpuAtMain, true};
        std::fputs(statsReport(startup).c_str(), stderr);
    }
    return status;
}
