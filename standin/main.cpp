// qingyu-standin: the outside parties of the app on one loopback port, until killed.
//   qingyu-standin [--port N] [--data DIR] [--now "YYYY-MM-DD HH:MM"]
//     --now: the calendar starts there and moves on with real time (the app's scripts start
//     their calendar at a fixed time; a stand-in serving them follows the same day)
//   qingyu-standin --hash-password   (reads a password on standard input, prints its hash
//                                     for a user record of the sample data)

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "platform/core/CalendarClock.h"
#include "platform/core/RunLoop.h"
#include "standin/Passwords.h"
#include "standin/StandinServer.h"

namespace {

int usage() {
    std::cerr << "usage: qingyu-standin [--port N] [--data DIR] [--now \"YYYY-MM-DD HH:MM\"]\n"
                 "       qingyu-standin --hash-password < password\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8080;
    std::string dataDir = QY_STANDIN_DATA;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end || value < 0 || value > 65535) return usage();
            port = int(value);
        } else if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--now" && i + 1 < argc) {
            auto at = platform::CalendarClock::parseLocal(argv[++i]);
            if (!at) return usage();
            auto& calendar = platform::CalendarClock::shared();
            calendar.setNow(*at);
            calendar.followClock(std::make_shared<platform::MonotonicClock>());
        } else if (arg == "--hash-password") {
            std::string password;
            std::getline(std::cin, password);
            std::cout << qy::standin::hashPassword(password) << "\n";
            return 0;
        } else {
            return usage();
        }
    }

    // Block the stop signals before any thread starts, so only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qy::standin::StandinServer server(dataDir);
    server.setLog([](const std::string& line) { std::cout << line << std::endl; });
    // The path only: a query may carry a password (the ticket site's sign-in).
    server.setRequestObserver(
        [](const qy::standin::Request& r) { std::cout << r.method << " " << r.path << std::endl; });
    if (!server.start(port)) {
        std::cerr << "qingyu-standin: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "web services:   " << server.webServiceRoot() << "\n"
              << "operator site:  " << server.baseUrl() << "/Mobile/Mobile_Index_swiper.aspx\n"
              << "ticket site:    " << server.baseUrl() << "/ticket/clientLogin\n"
              << "ticket search:  " << server.baseUrl() << "/main\n"
              << "taxi web app:   " << server.baseUrl() << "/taxi/\n"
              << "data:           " << dataDir << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
