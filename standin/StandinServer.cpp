#include "standin/StandinServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "standin/Forms.h"

namespace qy::standin {

namespace {

const std::string kServiceRoot = "/KovaltWebService";

// The app posts small forms; anything near this size is a fault or an attack, refused with
// 413 before its body is read.
constexpr size_t kMaxPayload = 1 << 20;
// The request record keeps bodies cut to a size tests read.
constexpr size_t kMaxRecordedBody = 64 * 1024;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> pathWords(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

Reply notFoundPage(const std::string& path) {
    return Reply::html("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面不存在</title></head>"
                       "<body><p>页面不存在：" + htmlEscape(path) + "</p></body></html>",
                       404);
}

// The loopback port of a socket's own end (local) or of its peer; -1 when it has none.
int portOf(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if ((peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
              : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)) != 0)
        return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

// The connections this process accepted on a port: socket and the peer's port.
std::vector<std::pair<int, int>> acceptedConnections(int port) {
    std::vector<std::pair<int, int>> out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return out;
    while (dirent* entry = readdir(dir)) {
        int fd = atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(dir)) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) || portOf(fd, false) != port) continue;
        if (int peer = portOf(fd, true); peer >= 0) out.emplace_back(fd, peer);
    }
    closedir(dir);
    return out;
}

// Waits up to `seconds` for the events on one descriptor; the poll's result (0: none came).
int waitFor(int fd, short events, double seconds) {
    pollfd p{fd, events, 0};
    const int ms = int(std::min(std::ceil(std::max(seconds, 0.0) * 1000.0), 1e9));
    int r;
    do r = poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r;
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char text[INET6_ADDRSTRLEN] = {};
    port = portOf(fd, peer);
    if ((peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
              : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length)) != 0)
        return;
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    ip = text;
}

// A crowd of clients needs a descriptor for each connection: connections past the soft limit
// would wait in the listen queue until others close, so the stand-in takes what the system
// allows it.
void raiseDescriptorLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    const rlim_t wanted = std::min<rlim_t>(files.rlim_max, 65536);
    if (files.rlim_cur >= wanted) return;
    files.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &files);
}

// One connection's requests and replies. The library times out each read and write alone, so
// a client sending a byte now and then would keep its worker for good, and with every worker
// kept, all other clients would wait: here a request must come whole, and its reply be taken,
// each within the request time-out.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, double readTimeout, double writeTimeout, double requestTimeout)
        : m_fd(fd), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout), m_requestTimeout(requestTimeout) {}

    // The next request is awaited from now on.
    void nextRequest() {
        m_readUntil = nowSeconds() + m_requestTimeout;
        m_writeUntil = 0;
    }
    double readUntil() const { return m_readUntil; }
    bool hasBuffered() const { return m_at < m_end; }
    bool timedOut() const { return m_timedOut; }

    bool is_readable() const override { return hasBuffered() || ready(POLLIN, m_readTimeout, m_readUntil); }
    bool is_writable() const override { return ready(POLLOUT, m_writeTimeout, writeUntil()); }

    ssize_t read(char* ptr, size_t size) override {
        if (!hasBuffered()) {
            if (!ready(POLLIN, m_readTimeout, m_readUntil)) return -1;
            // a large read goes straight to the caller; small ones (the request's lines, a
            // byte at a time) come from one receive
            if (size >= sizeof m_buffer) return receive(ptr, size);
            const ssize_t n = receive(m_buffer, sizeof m_buffer);
            if (n <= 0) return n;
            m_at = 0;
            m_end = size_t(n);
        }
        const size_t n = std::min(size, m_end - m_at);
        std::memcpy(ptr, m_buffer + m_at, n);
        m_at += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        while (ready(POLLOUT, m_writeTimeout, writeUntil())) {
            const ssize_t n = send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
        }
        return -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(m_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(m_fd, false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    // The reply's time starts with its first byte: making it was the stand-in's doing.
    double writeUntil() const {
        if (m_writeUntil == 0) m_writeUntil = nowSeconds() + m_requestTimeout;
        return m_writeUntil;
    }
    // Whether the socket is ready within the library's time-out for one read or write, and
    // never past `until`.
    bool ready(short events, double timeout, double until) const {
        const double left = until - nowSeconds();
        if (left <= 0 || waitFor(m_fd, events, std::min(timeout, left)) <= 0) {
            m_timedOut = m_timedOut || nowSeconds() >= until;
            return false;
        }
        return true;
    }
    ssize_t receive(char* into, size_t size) {
        ssize_t n;
        do n = recv(m_fd, into, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    const int m_fd;
    const double m_readTimeout, m_writeTimeout, m_requestTimeout;
    double m_readUntil = 0;
    mutable double m_writeUntil = 0;
    mutable bool m_timedOut = false;
    char m_buffer[4096];
    size_t m_at = 0, m_end = 0;
};

// The workers, and how many accepted connections wait for one. While any wait, an eventfd
// stands readable, so a worker idling on a kept-alive connection hears of them at once.
class CountingPool : public httplib::ThreadPool {
public:
    // `slot` points at the pool while it lives.
    CountingPool(size_t workers, std::atomic<CountingPool*>& slot)
        : ThreadPool(workers), m_slot(slot), m_waitingFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        m_slot = this;
    }
    ~CountingPool() override {
        m_slot = nullptr;
        if (m_waitingFd >= 0) close(m_waitingFd);
    }
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting++ == 0) signal(1);
        }
        ThreadPool::enqueue([this, fn = std::move(fn)] {
            {
                std::lock_guard lock(m_mutex);
                if (--m_waiting == 0) drain();
            }
            fn();
        });
    }
    size_t waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    int waitingFd() const { return m_waitingFd; }

private:
    void signal(uint64_t n) { (void)!::write(m_waitingFd, &n, sizeof n); }
    void drain() {
        uint64_t n;
        (void)!::read(m_waitingFd, &n, sizeof n);
    }
    std::atomic<CountingPool*>& m_slot;
    mutable std::mutex m_mutex;
    size_t m_waiting = 0;
    const int m_waitingFd;
};

}  // namespace

// The HTTP server, serving each connection itself: the library's own loop gives no hold of a
// connection's socket, and waits out the keep-alive time on an idle connection while others
// wait for its worker.
// The connection a worker is answering on, for a fault that must close it under the reply.
thread_local int t_answeringSocket = -1;

class Listener : public httplib::Server {
public:
    Listener(size_t workers, double requestTimeout) : m_requestTimeout(requestTimeout) {
        new_task_queue = [this, workers] { return new CountingPool(workers, m_pool); };
    }

    // After binding: the library listens with a queue of five, and a crowd connecting at once
    // would be turned away (its clients trying again only seconds later).
    void widenBacklog() {
        if (const int fd = svr_sock_; fd != INVALID_SOCKET) ::listen(fd, SOMAXCONN);
    }

    // Accepted connections waiting for a worker now.
    size_t connectionsWaiting() const {
        const CountingPool* pool = m_pool.load();
        return pool ? pool->waiting() : 0;
    }

    // Ends every open connection (the server stops): a worker waiting on one goes at once.
    void endConnections() {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        for (int fd : m_open) shutdown(fd, SHUT_RDWR);
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        bool served = false;
        bool open = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_ending) open = m_open.insert(sock).second;
        }
        if (open) served = serve(sock);
        {
            // out of the list before its number can be taken again
            std::lock_guard lock(m_mutex);
            m_open.erase(sock);
        }
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return served;
    }

    bool serve(int sock) {
        ConnectionStream stream(sock, double(read_timeout_sec_) + double(read_timeout_usec_) / 1e6,
                                double(write_timeout_sec_) + double(write_timeout_usec_) / 1e6, m_requestTimeout);
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            stream.nextRequest();
            // a connection that has had its answer gives way to those waiting for a worker
            if (!awaitRequest(stream, sock, left < keep_alive_max_count_)) break;
            bool closed = false;
            t_answeringSocket = sock;
            ok = process_request(stream, left == 1, closed, nullptr);
            t_answeringSocket = -1;
            // (a reply made while others wait says so: StandinServer::handle)
            if (!ok || closed || stream.timedOut() || connectionsWaiting() > 0) break;
        }
        return ok;
    }

    // Whether a request begins on the connection within the keep-alive time (and the request
    // time-out); false at once, when `mayYield`, as others wait for a worker.
    bool awaitRequest(const ConnectionStream& stream, int sock, bool mayYield) {
        if (stream.hasBuffered()) return true;
        CountingPool* pool = mayYield ? m_pool.load() : nullptr;
        const double until = std::min(nowSeconds() + double(keep_alive_timeout_sec_), stream.readUntil());
        for (;;) {
            const double left = until - nowSeconds();
            if (left <= 0) return false;
            pollfd fds[2] = {{sock, POLLIN, 0}, {pool ? pool->waitingFd() : -1, POLLIN, 0}};
            const int r = poll(fds, pool ? 2 : 1, int(std::ceil(left * 1000.0)));
            if (r < 0 && errno != EINTR) return false;
            // bytes or the end: either way the request's reading tells
            if (r > 0 && fds[0].revents) return true;
            if (r > 0 && fds[1].revents) return false;
        }
    }

    const double m_requestTimeout;
    std::atomic<CountingPool*> m_pool{nullptr};
    std::mutex m_mutex;
    std::set<int> m_open;
    bool m_ending = false;
};

// Sockets whose own end is the port and which have a peer (the listening socket has none;
// our clients' ends have another local port): the library keeps no list of them to ask.
void shutDownAcceptedConnections(int port) {
    for (const auto& [fd, peer] : acceptedConnections(port)) shutdown(fd, SHUT_RDWR);
}

StandinServer::StandinServer() : StandinServer(std::string(QY_STANDIN_DATA)) {}

StandinServer::StandinServer(const std::string& dataDir) {
    if (!dataDir.empty()) m_data.loadDir(dataDir);
    installModules(*this);
}

StandinServer::~StandinServer() { stop(); }

bool StandinServer::start(int port) {
    if (m_running) return true;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    {
        std::lock_guard lock(m_faultMutex);
        m_dropHeld = false;
    }
    raiseDescriptorLimit();
    {
        std::lock_guard lock(m_serverMutex);
        m_server = std::make_unique<Listener>(m_workers, m_requestTimeout);
    }
    m_server->set_keep_alive_timeout(2);
    m_server->set_read_timeout(5);
    m_server->set_write_timeout(5);
    // Address reuse for quick restarts, but not port sharing: a second stand-in on a taken
    // port must fail rather than split the connections with the first.
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Replies go out at once instead of waiting on the client's delayed ACK; accepted
        // connections inherit it from the listening socket.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    m_server->set_tcp_nodelay(true);
    m_server->set_payload_max_length(kMaxPayload);
    installRoutes();
    int bound = -1;
    if (port == 0) {
        bound = m_server->bind_to_any_port("127.0.0.1");
    } else if (m_server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) {
        std::lock_guard lock(m_serverMutex);
        m_server.reset();
        return false;
    }
    m_port = bound;
    m_server->widenBacklog();
    m_startedAt = nowSeconds();
    m_running = true;
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // The library's stop() does nothing until its loop runs, so a quick start and stop
    // would leave the thread serving; wait for the loop (microseconds as a rule).
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StandinServer::stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCv.notify_all();
    {
        // a held request must not keep a worker, and so the stop, waiting
        std::lock_guard lock(m_faultMutex);
        m_dropHeld = true;
        for (auto& held : m_held) held->released = true;
        m_held.clear();
    }
    m_heldCv.notify_all();
    if (m_server) {
        m_server->stop();
        // a worker waiting on an idle connection goes at once
        m_server->endConnections();
    }
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard lock(m_serverMutex);
        m_server.reset();
    }
    m_running = false;
}

std::string StandinServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port.load()); }

std::string StandinServer::webServiceRoot() const { return baseUrl() + kServiceRoot + "/"; }

bool StandinServer::loadDataDir(const std::string& dir, std::string* error) { return m_data.loadDir(dir, error); }

void StandinServer::setData(const std::string& name, platform::Value value) { m_data.set(name, std::move(value)); }

platform::Value StandinServer::data(const std::string& name) const { return m_data.get(name); }

void StandinServer::updateData(const std::string& name, const std::function<void(platform::Value&)>& change) {
    m_data.update(name, change);
}

namespace {
// Copies of the entries, round and round, until the list holds `rows`; a copy's texts that a
// person reads (those with more than ASCII in them: names, titles) end in its number.
void lengthen(platform::Value& list, size_t rows) {
    if (!list.isArray() || list.count() == 0) return;
    const size_t sample = list.count();
    for (size_t n = sample; n < rows; ++n) {
        platform::Value copy = list[n % sample].deepCopy();
        if (copy.isDict()) {
            for (const auto& key : copy.keys()) {
                const platform::Value field = copy[key];
                if (!field.isText()) continue;
                const std::string& t = field.text();
                if (std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                    copy.set(key, t + std::to_string(n + 1));
            }
        }
        list.append(copy);
    }
}
}  // namespace

void StandinServer::lengthenLists(size_t rows) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"bus", {"lines"}},
        {"jx-booking", {"coaches", "sampleBookings"}},
        {"jx-teams", {"teams", "coaches", "exams", "costs", "rides"}},
        {"wszf", {"orders", "departures", "destinations"}},
        {"zcsys", {"vehicles", "items"}},
    };
    for (const auto& wanted : lists) {
        const std::string& name = wanted.first;
        const std::vector<std::string>& members = wanted.second;
        updateData(name, [&](platform::Value& data) {
            for (const auto& member : members) {
                platform::Value list = data[member];
                lengthen(list, rows);
            }
            // a service item's text runs over several screens
            if (name == "zcsys")
                for (const auto& item : data["items"].items()) {
                    platform::Value entry = item;
                    std::string text;
                    for (size_t i = 0; i < 12; ++i) text += item["contents"].stringValue();
                    entry.set("contents", text);
                }
            if (name != "bus") return;
            // each pair of stations' transfer plans, changing at a station with a long name
            for (const auto& pair : data["transfers"].items()) {
                platform::Value plans = pair["array"];
                lengthen(plans, rows);
                for (const auto& plan : plans.items())
                    if (plan.has("transferstation")) {
                        platform::Value changed = plan;
                        changed.set("transferstation", plan["transferstation"].stringValue() + "（晴屿国际会展中心东广场公交枢纽）");
                    }
            }
            // a timetable line departs all day: every 20 minutes from 05:40 to 22:40
            for (const auto& line : data["lines"].items()) {
                platform::Value times = line["times"];
                if (!times.isDict() || times["runFlag"].stringValue() != "1") continue;
                std::string all;
                for (int minute = 5 * 60 + 40; minute <= 22 * 60 + 40; minute += 20) {
                    char at[32];
                    std::snprintf(at, sizeof at, "%02d:%02d", minute / 60, minute % 60);
                    all += (all.empty() ? "" : ",") + std::string(at);
                }
                times.set("startTime", all);
                times.set("startTime1", all);
            }
        });
    }
    updateData("notices", [&](platform::Value& data) { lengthen(data, rows); });
}

std::string StandinServer::expand(const std::string& text) const {
    if (text.find("${") == std::string::npos) return text;
    return replaceAll(replaceAll(text, "${webServiceRoot}", webServiceRoot()), "${baseUrl}", baseUrl());
}

platform::Value StandinServer::expand(const platform::Value& value) const {
    if (value.isText()) return platform::Value(expand(value.text()));
    if (value.isArray()) {
        auto out = platform::Value::array();
        for (const auto& item : value.items()) out.append(expand(item));
        return out;
    }
    if (value.isDict()) {
        auto out = platform::Value::dictionary();
        for (const auto& [k, v] : value.entries()) out.set(k, expand(v));
        return out;
    }
    return value;
}

void StandinServer::addAction(const std::string& module, const std::string& action, ResultHandler handler) {
    addReplyAction(module, action, [handler = std::move(handler)](const Request& r) {
        return Reply::envelope(handler(r));
    });
}

void StandinServer::addReplyAction(const std::string& module, const std::string& action, ReplyHandler handler) {
    std::lock_guard lock(m_routesMutex);
    m_actions[module + "/" + action] = std::move(handler);
}

void StandinServer::addPage(const std::string& path, const std::string& html) {
    addPageHandler(path, [html](const Request&) { return Reply::html(html); });
}

void StandinServer::addPageHandler(const std::string& path, ReplyHandler handler) {
    std::lock_guard lock(m_routesMutex);
    m_pages[path] = std::move(handler);
}

void StandinServer::addPagePrefix(const std::string& prefix, ReplyHandler handler) {
    std::lock_guard lock(m_routesMutex);
    m_prefixes[prefix] = std::move(handler);
}

std::vector<Request> StandinServer::requests() const {
    std::lock_guard lock(m_recordMutex);
    return {m_requests.begin(), m_requests.end()};
}

std::vector<Request> StandinServer::requestsFor(const std::string& action) const {
    bool qualified = action.find('/') != std::string::npos;
    std::lock_guard lock(m_recordMutex);
    std::vector<Request> out;
    for (const auto& r : m_requests)
        if (qualified ? r.module + "/" + r.action == action : r.action == action) out.push_back(r);
    return out;
}

size_t StandinServer::requestCount() const {
    std::lock_guard lock(m_recordMutex);
    return m_recordedCount;
}

void StandinServer::setRecordLimit(size_t limit) {
    std::lock_guard lock(m_recordMutex);
    m_recordLimit = limit;
    while (m_requests.size() > limit) m_requests.pop_front();
}

void StandinServer::clearRequests() {
    std::lock_guard lock(m_recordMutex);
    m_requests.clear();
    m_recordedCount = 0;
}

bool StandinServer::waitForRequests(size_t n, double seconds) const {
    std::unique_lock lock(m_recordMutex);
    return m_recorded.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_recordedCount >= n; });
}

void StandinServer::setRequestObserver(std::function<void(const Request&)> observer) {
    std::lock_guard lock(m_recordMutex);
    m_observer = std::move(observer);
}

void StandinServer::setLog(std::function<void(const std::string&)> log) {
    std::lock_guard lock(m_recordMutex);
    m_log = std::move(log);
}

void StandinServer::log(const std::string& line) const {
    std::function<void(const std::string&)> out;
    {
        std::lock_guard lock(m_recordMutex);
        out = m_log;
    }
    if (out) out(line);
}

void StandinServer::setFault(const std::string& action, Fault fault) {
    std::lock_guard lock(m_faultMutex);
    m_faults[action] = fault;
}

void StandinServer::clearFaults() {
    {
        std::lock_guard lock(m_faultMutex);
        m_faults.clear();
    }
    releaseReplies();
}

void StandinServer::holdReplies(const std::string& action, Fields onlyWhen) {
    setFault(action, Fault{.onlyWhen = std::move(onlyWhen), .hold = true});
}

void StandinServer::releaseReplies(const std::string& action) {
    {
        std::lock_guard lock(m_faultMutex);
        for (auto& [key, fault] : m_faults)
            if (action.empty() || key == action) fault.hold = false;
        if (action.empty()) m_holdEverything = false;
        std::erase_if(m_held, [&](const std::shared_ptr<Held>& held) {
            if (!action.empty() && held->key != action) return false;
            held->released = true;
            return true;
        });
    }
    m_heldCv.notify_all();
}

void StandinServer::holdEverything() {
    std::lock_guard lock(m_faultMutex);
    m_holdEverything = true;
}

size_t StandinServer::heldCount(const std::string& action) const {
    std::lock_guard lock(m_faultMutex);
    return size_t(std::count_if(m_held.begin(), m_held.end(), [&](const std::shared_ptr<Held>& held) {
        return held->counted && (action.empty() || held->key == action);
    }));
}

// A test that waits for a request to be held then changes the data must not change the
// reply being made: a held request counts once its reply is made.
void StandinServer::markReplyMade(const std::shared_ptr<Held>& held) {
    std::lock_guard lock(m_faultMutex);
    held->counted = true;
}

// A held request is registered under the same lock that found its fault, so a release can
// never fall between the two and leave it waiting.
bool StandinServer::faultFor(const Request& request, Fault& fault, std::shared_ptr<Held>& held) {
    std::lock_guard lock(m_faultMutex);
    for (const std::string& key : {request.module + "/" + request.action, request.action, request.path}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end()) continue;
        bool matches = true;
        for (const auto& [name, value] : it->second.onlyWhen)
            if (!request.has(name) || request.field(name) != value) matches = false;
        if (!matches) break;
        fault = it->second;
        if (fault.hold && !m_dropHeld) {
            held = std::make_shared<Held>(Held{key});
            m_held.push_back(held);
        }
        return true;
    }
    if (!m_holdEverything || m_dropHeld) return false;
    fault = Fault{.hold = true};
    held = std::make_shared<Held>(Held{"*"});
    m_held.push_back(held);
    return true;
}

bool StandinServer::waitWhileHeld(const std::shared_ptr<Held>& held) {
    std::unique_lock lock(m_faultMutex);
    m_heldCv.wait(lock, [&] { return held->released; });
    return !m_dropHeld;
}

bool StandinServer::sleepUnlessStopped(double seconds) {
    std::unique_lock lock(m_stopMutex);
    return !m_stopCv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_stopping; });
}

void StandinServer::installRoutes() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
}

Request StandinServer::record(const httplib::Request& req) {
    Request r;
    r.method = req.method;
    r.target = req.target;
    size_t q = req.target.find('?');
    r.path = req.target.substr(0, q);
    if (q != std::string::npos) {
        r.query = req.target.substr(q + 1);
        r.queryFields = parseUrlEncoded(r.query);
    }
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.cookies = parseCookieHeader(req.get_header_value("Cookie"));
    r.body = req.body;
    std::string contentType = req.get_header_value("Content-Type");
    if (contentType.find("application/x-www-form-urlencoded") != std::string::npos) r.form = parseUrlEncoded(req.body);
    r.receivedAt = nowSeconds() - m_startedAt;

    // Routing names come from the decoded path with runs of slashes taken as one.
    const std::string& path = req.path;
    if (path.compare(0, kServiceRoot.size(), kServiceRoot) == 0 &&
        (path.size() == kServiceRoot.size() || path[kServiceRoot.size()] == '/')) {
        r.webService = true;
        auto words = pathWords(path.substr(kServiceRoot.size()));
        if (words.size() == 1) {
            r.action = words[0];
        } else if (words.size() >= 2) {
            // Deeper paths keep every inner word in the module, so they match no action.
            for (size_t i = 0; i + 1 < words.size(); ++i) r.module += (i ? "/" : "") + words[i];
            r.action = words.back();
        }
    } else {
        auto words = pathWords(path);
        if (!words.empty()) r.action = words.back();
    }

    std::function<void(const Request&)> observer;
    {
        Request kept = r;
        if (kept.body.size() > kMaxRecordedBody) {
            kept.body.resize(kMaxRecordedBody);
            kept.body.shrink_to_fit();
        }
        std::lock_guard lock(m_recordMutex);
        while (!m_requests.empty() && m_requests.size() >= m_recordLimit) m_requests.pop_front();
        if (m_recordLimit > 0) m_requests.push_back(std::move(kept));
        ++m_recordedCount;
        observer = m_observer;
    }
    m_recorded.notify_all();
    if (observer) observer(r);
    return r;
}

Reply StandinServer::dispatch(const Request& request) {
    ReplyHandler handler;
    {
        std::lock_guard lock(m_routesMutex);
        if (request.webService) {
            auto it = m_actions.find(request.module + "/" + request.action);
            if (it != m_actions.end()) handler = it->second;
        } else {
            std::string path = percentDecode(request.path);
            auto it = m_pages.find(path);
            if (it != m_pages.end()) {
                handler = it->second;
            } else {
                size_t best = 0;
                for (const auto& [prefix, h] : m_prefixes) {
                    if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() > best) {
                        best = prefix.size();
                        handler = h;
                    }
                }
            }
        }
    }
    if (!handler) {
        if (request.webService) {
            std::string name = request.module.empty() ? request.action : request.module + "/" + request.action;
            return Reply::failure("unknown action: " + name, "404", 404);
        }
        return notFoundPage(request.path);
    }
    try {
        return handler(request);
    } catch (const std::exception& e) {
        return Reply::failure(std::string("internal error: ") + e.what(), "500", 500);
    }
}

void StandinServer::handle(const httplib::Request& req, httplib::Response& res) {
    Request request = record(req);
    Fault fault;
    std::shared_ptr<Held> held;
    bool faulty = faultFor(request, fault, held);
    auto drop = [&res] {
        // Promise a body and send none: the connection closes mid-reply, which a client
        // reports as a transport failure at once.
        res.status = 200;
        res.set_content_provider(
            1024, "application/json; charset=utf-8", [](size_t, size_t, httplib::DataSink&) { return false; });
    };
    // A held reply is made now, from the data as it stands; only its sending waits.
    std::optional<Reply> early;
    if (held && !fault.dropConnection && !fault.notJson) early = dispatch(request);
    if (held) markReplyMade(held);
    if (held && !waitWhileHeld(held)) {
        drop();
        return;
    }
    if (faulty && fault.delaySeconds > 0 && !sleepUnlessStopped(fault.delaySeconds)) {
        drop();
        return;
    }
    if (faulty && fault.closeUnanswered && t_answeringSocket >= 0) {
        // not a byte of reply: the client cannot tell this from a kept connection that closed
        // before the request reached the server
        shutdown(t_answeringSocket, SHUT_RDWR);
        drop();
        return;
    }
    if (faulty && fault.dropConnection) {
        drop();
        return;
    }
    if (faulty && fault.notJson) {
        res.status = 200;
        res.set_content("<html><head><title>Error</title></head><body>Service temporarily unavailable</body></html>",
                        "text/html; charset=utf-8");
        return;
    }
    Reply reply = early ? std::move(*early) : dispatch(request);
    if (faulty && fault.http500WithJsonBody) reply.httpStatus = 500;
    res.status = reply.httpStatus;
    for (const auto& [k, v] : reply.headers) res.headers.emplace(k, v);
    res.set_content(reply.body, reply.contentType.c_str());
    // While others wait for a worker, this connection ends with its reply: the client is told,
    // so it does not send its next request on a connection about to close.
    if (connectionsWaiting() > 0) res.set_header("Connection", "close");
}

size_t StandinServer::connectionsWaiting() const {
    std::lock_guard lock(m_serverMutex);
    return m_server ? m_server->connectionsWaiting() : 0;
}

}  // namespace qy::standin
