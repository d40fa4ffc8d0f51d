#include "standin/StandinServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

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

// The connection the worker thread serves now (its socket and peer port).
thread_local std::pair<int, int> t_connection{-1, -1};

}  // namespace

// Ends connections that take too long to send a request. The library hands a worker nothing
// but a task, so the socket a task serves is found when it is queued: the one connection of
// the port not yet known, as the listening thread queues each right after accepting it.
class ConnectionWatch {
public:
    ConnectionWatch(int port, double limit) : m_port(port), m_limit(limit), m_thread([this] { run(); }) {}
    ~ConnectionWatch() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // On the listening thread, as a new connection is queued.
    std::pair<int, int> accepted() {
        const auto all = acceptedConnections(m_port);
        std::lock_guard lock(m_mutex);
        for (const auto& [fd, peer] : all) {
            auto it = m_connections.find(fd);
            if (it != m_connections.end() && it->second.peer == peer) continue;
            m_connections[fd] = Connection{peer, kNever};  // its time starts with its task
            return {fd, peer};
        }
        return {-1, -1};
    }
    // The connection waits for a request from now on (taken up, or its reply handed over).
    void waiting(std::pair<int, int> c) { setDeadline(c, now() + m_limit); }
    // A request is being answered: however long that takes is not the client's doing.
    void answering(std::pair<int, int> c) { setDeadline(c, kNever); }
    void ended(std::pair<int, int> c) {
        std::lock_guard lock(m_mutex);
        auto it = m_connections.find(c.first);
        if (it != m_connections.end() && it->second.peer == c.second) m_connections.erase(it);
    }

private:
    static constexpr double kNever = 1e300;
    struct Connection {
        int peer;
        double deadline;
    };
    static double now() { return nowSeconds(); }
    void setDeadline(std::pair<int, int> c, double deadline) {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_connections.find(c.first);
            if (it == m_connections.end() || it->second.peer != c.second) return;
            it->second.deadline = deadline;
        }
        m_wake.notify_all();
    }
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            double next = kNever;
            const double t = now();
            for (auto& [fd, c] : m_connections) {
                if (c.deadline > t) {
                    next = std::min(next, c.deadline);
                    continue;
                }
                // still that connection (not a socket that took its number since): ending
                // it wakes its worker, which closes it
                if (portOf(fd, false) == m_port && portOf(fd, true) == c.peer) shutdown(fd, SHUT_RDWR);
                c.deadline = kNever;
            }
            if (next == kNever) m_wake.wait(lock);
            else m_wake.wait_for(lock, std::chrono::duration<double>(next - t));
        }
    }

    const int m_port;
    const double m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Connection> m_connections;
    bool m_stopping = false;
    std::thread m_thread;  // last: it starts once the rest is made
};

namespace {

// The library's pool, telling the watch which connection each task serves and when.
class WatchedPool : public httplib::ThreadPool {
public:
    WatchedPool(size_t workers, std::shared_ptr<ConnectionWatch> watch)
        : ThreadPool(workers), m_watch(std::move(watch)) {}
    void enqueue(std::function<void()> fn) override {
        const auto connection = m_watch->accepted();
        ThreadPool::enqueue([fn = std::move(fn), connection, watch = m_watch] {
            t_connection = connection;
            watch->waiting(connection);
            fn();
            watch->ended(connection);
            t_connection = {-1, -1};
        });
    }

private:
    std::shared_ptr<ConnectionWatch> m_watch;
};

}  // namespace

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
    m_server = std::make_unique<httplib::Server>();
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
        m_server.reset();
        return false;
    }
    m_port = bound;
    // The server owns and deletes the pool; the watch outlives it.
    m_watch = std::make_shared<ConnectionWatch>(bound, m_requestTimeout);
    m_server->new_task_queue = [workers = m_workers, watch = m_watch] { return new WatchedPool(workers, watch); };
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
    if (m_server) m_server->stop();
    // The library's workers sit out the keep-alive time on idle connections before they see
    // the stop; ending those connections lets them go at once.
    if (m_running) shutDownAcceptedConnections(m_port);
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
    m_watch.reset();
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
        std::erase_if(m_held, [&](const std::shared_ptr<Held>& held) {
            if (!action.empty() && held->key != action) return false;
            held->released = true;
            return true;
        });
    }
    m_heldCv.notify_all();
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
        if (it != m_faults.end()) {
            for (const auto& [name, value] : it->second.onlyWhen)
                if (!request.has(name) || request.field(name) != value) return false;
            fault = it->second;
            if (fault.hold && !m_dropHeld) {
                held = std::make_shared<Held>(Held{key});
                m_held.push_back(held);
            }
            return true;
        }
    }
    return false;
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
    // the request has come: from here on the time is the stand-in's, until the reply is made
    struct Answering {
        std::shared_ptr<ConnectionWatch> watch;
        std::pair<int, int> connection = t_connection;
        explicit Answering(std::shared_ptr<ConnectionWatch> w) : watch(std::move(w)) {
            if (watch) watch->answering(connection);
        }
        ~Answering() {
            if (watch) watch->waiting(connection);
        }
    } answering(m_watch);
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
}

}  // namespace qy::standin
