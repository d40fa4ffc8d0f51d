#pragma once
// A real HTTP server on a free loopback port, run on its own thread for the test's lifetime.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "standin/StandinServer.h"

namespace nettest {

class LoopbackServer {
public:
    LoopbackServer() { m_server.set_keep_alive_timeout(1); }
    ~LoopbackServer() { stop(); }

    httplib::Server& http() { return m_server; }

    // Call after the handlers are registered.
    void start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // The socket already listens, so requests made before accept() starts just wait.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the accept loop runs would be missed and the join would hang
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (m_thread.joinable()) {
            m_server.stop();
            qy::standin::shutDownAcceptedConnections(m_port);
            m_thread.join();
        }
    }
    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace nettest
