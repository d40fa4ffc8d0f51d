#pragma once
// A raw loopback HTTP server that answers a GET (and keeps its connection open for the next
// request) but records a POST and then closes the connection without a byte of reply: what a
// server does that acts on a request and then falls over. The connections the GETs leave
// open are the kept ones a client would send its next request on.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class DroppingServer {
public:
    DroppingServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 64);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_accepting = std::thread([this] { acceptLoop(); });
    }
    ~DroppingServer() {
        m_stopping = true;
        shutdown(m_listen, SHUT_RDWR);
        m_accepting.join();
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_open) shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : m_serving) t.join();
        close(m_listen);
    }
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int posts() const { return m_posts; }
    int connections() const { return m_connections; }

private:
    void acceptLoop() {
        while (!m_stopping) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            ++m_connections;
            std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_serving.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string in;
        char buffer[4096];
        for (;;) {
            size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                in.append(buffer, size_t(n));
                continue;
            }
            const std::string head = in.substr(0, end);
            size_t length = 0;
            for (const char* name : {"Content-Length: ", "content-length: "}) {
                size_t at = head.find(name);
                if (at != std::string::npos) length = std::stoul(head.substr(at + std::string(name).size()));
            }
            if (in.size() < end + 4 + length) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                in.append(buffer, size_t(n));
                continue;
            }
            in.erase(0, end + 4 + length);
            if (head.rfind("POST ", 0) == 0) {
                ++m_posts;
                break;  // acted on, and gone without a word
            }
            static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
            if (send(fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL) < 0) break;
        }
        std::lock_guard lock(m_mutex);
        shutdown(fd, SHUT_RDWR);
        close(fd);
        std::erase(m_open, fd);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_posts{0};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<int> m_open;
    std::vector<std::thread> m_serving;
    std::thread m_accepting;
};

}  // namespace nettest
