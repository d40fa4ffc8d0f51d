#pragma once
// Many clients at once against a loopback port, from one thread: every connection is opened
// at the start, each sends one request as soon as it is connected and reads its reply, and
// every connection stays open until all are answered (a client that keeps its connection, as
// a browser or the app's client does). The stand-in's tests and its benchmark both use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace qy::standin::test {

struct Answer {
    int status = 0;       // 0: no whole reply came
    std::string headers;  // the status line and headers, as they came
    std::string body;
    double seconds = 0;   // from the start until the reply was whole
};

// Whether what came on a connection holds a whole reply (its headers and the body they
// announce); if so, fills in its status, headers and body.
inline bool wholeReply(const std::string& r, Answer& a) {
    const size_t end = r.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    size_t length = 0;
    for (size_t at = r.find("\r\n"); at != std::string::npos && at < end; at = r.find("\r\n", at + 2)) {
        std::string line = r.substr(at + 2, r.find("\r\n", at + 2) - at - 2);
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (line.rfind("content-length:", 0) == 0) length = size_t(std::atol(line.c_str() + 15));
    }
    if (r.size() < end + 4 + length) return false;
    a.status = r.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(r.c_str() + 9) : -1;
    a.headers = r.substr(0, end);
    a.body = r.substr(end + 4, length);
    return true;
}

// How many connections to both ends of a crowd fit in the process's descriptors, at most
// `wanted` (the soft limit is raised to the hard one first, as the stand-in does).
inline size_t crowdThatFits(size_t wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    // each connection is open at both ends in this process; leave room for everything else
    const size_t room = files.rlim_cur > 256 ? size_t(files.rlim_cur - 256) / 2 : 0;
    return std::min(wanted, room);
}

// Sends `request` (a whole HTTP/1.1 request) on `count` connections to 127.0.0.1:port opened
// at once; gives up on what is unanswered after `limitSeconds`.
inline std::vector<Answer> fireCrowd(int port, size_t count, const std::string& request, double limitSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    enum class State { Connecting, Reading, Done };
    struct Client {
        int fd = -1;
        State state = State::Connecting;
        std::string received;
    };
    std::vector<Client> clients(count);
    std::vector<Answer> answers(count);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (auto& c : clients) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd < 0 || (connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS))
            c.state = State::Done;
    }
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    while (elapsed() < limitSeconds) {
        fds.clear();
        which.clear();
        for (size_t i = 0; i < count; ++i) {
            if (clients[i].state == State::Done) continue;
            fds.push_back(pollfd{clients[i].fd, short(clients[i].state == State::Connecting ? POLLOUT : POLLIN), 0});
            which.push_back(i);
        }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR) break;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            Client& c = clients[which[k]];
            if (c.state == State::Connecting) {
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                // the request is a few hundred bytes: one send takes it whole
                if (error || send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
                    c.state = State::Done;
                else
                    c.state = State::Reading;
                continue;
            }
            char buffer[16384];
            const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                c.state = State::Done;  // ended before its reply was whole
                continue;
            }
            c.received.append(buffer, size_t(n));
            if (wholeReply(c.received, answers[which[k]])) {
                answers[which[k]].seconds = elapsed();
                c.state = State::Done;
            }
        }
    }
    for (auto& c : clients)
        if (c.fd >= 0) close(c.fd);
    return answers;
}

}  // namespace qy::standin::test
