// Large and hostile replies against the app: a loopback server answers every request with one
// of them while the search page searches a line and a login goes out at the same time, until
// both have failed (the page's failure toast is up). Figures, as medians of the runs: the
// longest main-loop task (goal 50 ms) and the process's peak memory (goal 150 MB; the server's
// bodies are made as they are sent, so they are not in it). And a line search answered with
// 10,000 rows by the stand-in, from the tap to the rows drawn: the main thread's CPU time
// (goal 50 ms) and its longest task. Well-formed replies under the limit, each from the stand-in
// and shown on its page (opened, answered, drawn and listed as text): a web page of 250 kB and of
// 4 MB and 210 kB of invalid UTF-8, 95,000 vehicle types, 30,000 bookings on the student page and
// on the bookings list, 300,000 notice ids with 100 read; the longest main-loop task (goal 50 ms)
// and peak memory (goal 150 MB) of each, and what a web page costs from its load to its first
// drawing per MB of page (the 4 MB page at most twice the 250 kB page's). Pin it to two cores:
// `taskset -c 4,5 bench_large_replies`; with QY_BENCH_SLOWEST set it names each page's slowest
// tasks (the reply's, opening the page, drawing and reading the screen).

#include <benchmark/benchmark.h>

#include "bench/Figures.h"

#include <httplib.h>
#include <malloc.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginState.h"
#include "bus/GpsCarViewController.h"
#include "bus/NearByViewController.h"
#include "bus/SearchViewController.h"
#include "bus/TreeNodeView.h"
#include "jx/JxYyQueryViewController.h"
#include "jx/MyInfoViewController.h"
#include "shell/MainViewController.h"
#include "shell/NoticeRead.h"
#include "travel/BusTypeViewController.h"
#include "ui/ListFile.h"
#include "ui/QyLang.h"
#include "platform/view/NavigationController.h"
#include "platform/view/WebView.h"
#include "net/DataCacheManager.h"
#include "net/HttpService.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/draw/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Driver.h"
#include "platform/view/Window.h"
#include "standin/StandinServer.h"
#include "ui/ToastView.h"

namespace {

using namespace platform;

constexpr int kRows = 10000;

// ---- the replies

const std::string kHead = R"({"status":"200","result":{"lines":[)";
const std::string kRow = R"({"runPathId":"1001","runPathName":"1路","startName":"火车站","endName":"晴屿大学（南门）"},)";
const std::string kTail = R"({"runPathId":"1"}]}})";

// Byte `at` of a valid JSON reply `size` bytes long (rows padded with spaces to fit).
struct BigJson {
    size_t size;
    size_t rows() const { return (size - kHead.size() - kTail.size()) / kRow.size(); }
    void fill(size_t at, char* out, size_t n) const {
        const size_t body = kHead.size() + rows() * kRow.size();
        const size_t pad = size - body - kTail.size();
        for (size_t i = 0; i < n; ++i, ++at) {
            if (at < kHead.size()) out[i] = kHead[at];
            else if (at < body) out[i] = kRow[(at - kHead.size()) % kRow.size()];
            else if (at < body + pad) out[i] = ' ';
            else out[i] = kTail[at - body - pad];
        }
    }
};

// Deflates what `more` gives (false: the end) as gzip, until `enough` says the output is long
// enough (then the stream ends there).
std::string gzipOf(const std::function<bool(std::string&)>& more, const std::function<bool(size_t)>& enough) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out, in;
    std::vector<char> buffer(1 << 20);
    bool last = false;
    while (!last) {
        in.clear();
        last = !more(in) || enough(zs.total_out);
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = uInt(in.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.data(), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

struct Hostile {
    std::string name;
    std::string gzipped;    // sent as it is, with Content-Encoding: gzip
    size_t plainSize = 0;   // else a plain body made as it is sent
    std::function<void(size_t, char*, size_t)> plain;
};

std::vector<Hostile> hostileReplies() {
    std::vector<Hostile> out;
    {
        BigJson json{size_t(60) << 20};
        size_t at = 0;
        out.push_back({"gzip_60MB_json", gzipOf([&](std::string& in) {
                           const size_t n = std::min(size_t(1) << 20, json.size - at);
                           in.resize(n);
                           json.fill(at, in.data(), n);
                           at += n;
                           return at < json.size;
                       }, [](size_t) { return false; }), 0, {}});
    }
    {
        BigJson json{size_t(30) << 20};
        out.push_back({"json_30MB", {}, json.size, [json](size_t at, char* p, size_t n) { json.fill(at, p, n); }});
    }
    out.push_back({"gzip_bomb_1MB", gzipOf([](std::string& in) {
                       in.assign(size_t(4) << 20, '\0');
                       return true;
                   }, [](size_t made) { return made >= (size_t(1) << 20); }), 0, {}});
    {
        BigJson json{size_t(100) << 20};
        out.push_back({"json_100MB", {}, json.size, [json](size_t at, char* p, size_t n) { json.fill(at, p, n); }});
    }
    {
        constexpr size_t kDepth = 1000000;
        const std::string open = R"({"a":)";
        const size_t size = kDepth * open.size() + 1 + kDepth;
        out.push_back({"nested_1e6_objects", {}, size, [open, size](size_t at, char* p, size_t n) {
                           const size_t opens = kDepth * open.size();
                           for (size_t i = 0; i < n; ++i, ++at)
                               p[i] = at < opens ? open[at % open.size()] : at == opens ? '1' : '}';
                           (void)size;
                       }});
    }
    return out;
}

// ---- the loopback server: every request gets the current reply

class HostileServer {
public:
    explicit HostileServer(std::vector<Hostile> replies) : m_replies(std::move(replies)) {
        auto answer = [this](const httplib::Request&, httplib::Response& res) {
            const Hostile& h = m_replies[m_current.load()];
            if (!h.gzipped.empty()) {
                res.set_header("Content-Encoding", "gzip");
                res.set_content(h.gzipped, "application/json; charset=utf-8");
                return;
            }
            res.set_content_provider(h.plainSize, "application/json; charset=utf-8",
                                     [&h](size_t offset, size_t length, httplib::DataSink& sink) {
                                         char chunk[64 * 1024];
                                         const size_t n = std::min(length, sizeof chunk);
                                         h.plain(offset, chunk, n);
                                         return sink.write(chunk, n);
                                     });
        };
        m_server.Post(".*", answer);
        m_server.Get(".*", answer);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        m_server.stop();
        qy::standin::shutDownAcceptedConnections(m_port);
        m_thread.join();
    }
    const std::vector<Hostile>& replies() const { return m_replies; }
    void serve(size_t index) { m_current = index; }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/KovaltWebService"; }

private:
    std::vector<Hostile> m_replies;
    std::atomic<size_t> m_current{0};
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// ---- the app

std::shared_ptr<Window> g_window;
std::string g_phase = "reply";  // what the main loop's task in hand is, for the slowest tasks
std::shared_ptr<qy::SearchViewController> g_page;
Driver g_driver;

bool networkQuiet() {
    auto& http = HttpClient::shared();
    return http.activeTransfers() == 0 && http.queuedTransfers() == 0 &&
           qy::DataCacheManager::getInstance().inFlightCount() == 0 && WebView::pagesInPreparation() == 0;
}

void standApp() {
    if (g_page) return;
    const auto home = std::filesystem::temp_directory_path() / "qingyu-bench-large-replies";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    AppHome::setRoot(home.string());
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    ScreenRenderer::install();
    g_window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    g_page = std::dynamic_pointer_cast<qy::SearchViewController>(
        ClassRegistry::shared().createViewController("SearchViewController", "SearchViewController"));
    g_window->setRootViewController(g_page);
    g_window->makeKeyAndVisible();
    g_window->layoutIfNeeded();
    RunLoop::main().advance(1.0);
    RunLoop::main().setTaskDescriber([] { return g_phase; });
    // the first drawing loads the fonts and the bar pictures: not what a reply costs
    benchmark::DoNotOptimize(ScreenRenderer::renderKeyWindow());
}

// Types the line name once per name, then taps the search; the reply cache is emptied first so
// the search goes out.
void search(const std::string& name) {
    qy::DataCacheManager::getInstance().idleAll();
    auto field = g_driver.findField("请输入线路名称");
    if (!field || Driver::textOf(*field) != name) {
        if (field) g_driver.clearText(field);
        g_driver.typeText("请输入线路名称", name);
        g_driver.window()->endEditing(true);
    }
    RunLoop::main().advance(1.0);
    RunLoop::main().runUntilIdle();
}

// The process's peak resident memory is set back to what it holds now (freed memory given
// back first), and read.
void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemoryMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::map<std::string, std::vector<double>> g_peakMB;
std::map<std::string, std::vector<double>> g_longestMs;

struct LoginReceiver : qy::HttpServiceJsonDelegate, qy::HttpServiceErrorDelegate {
    bool answered = false;
    bool failed = false;
    void requestJsonFinished(const Value&, const std::string&) override { answered = true; }
    void requestError(const qy::ServiceError&, const std::string&) override { answered = failed = true; }
};

HostileServer& hostileServer() {
    static HostileServer server(hostileReplies());
    return server;
}

void BM_HostileReply(benchmark::State& state) {
    auto& server = hostileServer();
    const Hostile& reply = server.replies()[size_t(state.range(0))];
    state.SetLabel(reply.name);
    standApp();
    Settings::shared().pointAtServiceRoot(server.root().substr(0, server.root().size() - std::string("/KovaltWebService").size()));
    server.serve(size_t(state.range(0)));
    search("1路");
    for (auto _ : state) {
        qy::DataCacheManager::getInstance().idleAll();
        if (auto toast = qy::ToastView::me()) toast->hidden();
        auto login = std::make_shared<LoginReceiver>();
        resetPeakMemory();
        RunLoop::main().clearTaskTimes();
        g_driver.tap("查线路");
        qy::HttpService().asyncPostService(Settings::shared().webServiceBaseUrl() + "/common/login",
                                           Value::dictionary({{"loginName", "rider"}, {"password", "secret"}}), login);
        const bool told = RunLoop::main().runUntil([&] {
            auto toast = qy::ToastView::me();
            return login->answered && toast && toast->isShowing() && networkQuiet();
        }, 60.0);
        const double longest = RunLoop::main().taskTimes().max();
        const double peak = peakMemoryMB();
        if (!told || !login->failed) state.SkipWithError("the failure was not told");
        state.SetIterationTime(longest);
        g_peakMB[reply.name].push_back(peak);
        g_longestMs[reply.name].push_back(longest * 1e3);
        state.counters["peak_MB"] = peak;
        RunLoop::main().advance(5.0);  // the toast goes
    }
}

// ---- the 10,000-row line search, from the stand-in

qy::standin::StandinServer& standin() {
    static qy::standin::StandinServer* server = [] {
        auto* s = new qy::standin::StandinServer();
        s->setRecordLimit(0);
        auto lines = Value::array();
        for (int i = 0; i < kRows; ++i) {
            auto station = [&](const std::string& name, int id) {
                return Value::dictionary({{"busStationName", name}, {"busStationId", std::to_string(id)}});
            };
            lines.append(Value::dictionary(
                {{"runPathId", std::to_string(1000 + i)},
                 {"runPathName", std::to_string(i + 1) + "路"},
                 {"shangxing", Value::array({station("火车站" + std::to_string(i), 2 * i),
                                             station("晴屿大学（南门）" + std::to_string(i), 2 * i + 1)})},
                 {"xiaxing", Value::array()}}));
        }
        s->updateData("bus", [&](Value& bus) { bus.set("lines", lines); });
        s->start(0);
        return s;
    }();
    return *server;
}

size_t g_lineSearchBytes = 0;

void BM_LineSearchShown(benchmark::State& state) {
    auto& server = standin();
    standApp();
    Settings::shared().pointAtServiceRoot(server.baseUrl());
    if (!g_lineSearchBytes) {
        HttpRequest r(server.webServiceRoot() + "bus/allStationOfRPName");
        r.setPostValue("name", "路");
        HttpReply reply;
        HttpError error;
        std::thread([&] { HttpClient::shared().perform(r, reply, error); }).join();
        g_lineSearchBytes = reply.bytes.size();
    }
    search("路");
    for (auto _ : state) {
        qy::DataCacheManager::getInstance().idleAll();
        RunLoop::main().clearTaskTimes();
        const double cpu = threadCpuMs();
        g_driver.tap("查线路");
        RunLoop::main().runUntil([] { return networkQuiet(); }, 30.0);
        RunLoop::main().runUntilIdle();
        const size_t rows = g_page->byLineResult().count();
        auto shot = ScreenRenderer::renderKeyWindow();
        benchmark::DoNotOptimize(shot);
        const double spent = threadCpuMs() - cpu;
        g_longestMs["line_search"].push_back(std::max(RunLoop::main().taskTimes().max() * 1e3, 0.0));
        if (rows != size_t(kRows)) state.SkipWithError("the rows were not shown");
        state.SetIterationTime(spent / 1e3);
        // the next search finds the page as it was
        g_page->requestJsonFinished(Value::fromJson(R"({"status":"200","result":{"lines":[]}})"),
                                    server.webServiceRoot() + "bus/allStationOfRPName");
        RunLoop::main().advance(5.0);
    }
}

// ---- well-formed long replies, each shown on its page

// Runs `work` as one task of the main loop, so its time counts among the loop's tasks.
void asTask(const std::string& phase, const std::function<void()>& work) {
    g_phase = phase;
    RunLoop::main().post(work);
    RunLoop::main().runUntilIdle();
    g_phase = "reply";
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Shown {
    double longestMs = 0;
    double peakMB = 0;
};

// Draws the screen and reads it as text, each a task of the main loop, then takes the figures
// since `resetPeakMemory` and `clearTaskTimes`.
Shown drawnFigures(bool ok) {
    asTask("drawing and reading the screen", [] {
        auto shot = ScreenRenderer::renderKeyWindow();
        benchmark::DoNotOptimize(shot);
        benchmark::DoNotOptimize(g_driver.screenText());
    });
    RunLoop::main().runUntil([] { return Image::decodesInFlight() == 0; }, 10.0);
    Shown shown{RunLoop::main().taskTimes().max() * 1e3, peakMemoryMB()};
    if (!ok) {
        std::fprintf(stderr, "not shown:\n%s\n", g_driver.screenText().c_str());
        shown.longestMs = -1;
    }
    return shown;
}

// Opens a page, waits until `ready` and the network is quiet, then draws the screen and reads
// it as text, each as a task of the main loop.
template <class Page>
Shown showPage(const std::function<std::shared_ptr<Page>()>& make, const std::function<bool(Page&)>& ready,
               std::shared_ptr<Page>* keep = nullptr) {
    qy::DataCacheManager::getInstance().idleAll();
    // drawn as the program draws: a large picture is decoded on the picture worker
    ScreenRenderer::setDefersLargeDecodes(true);
    resetPeakMemory();
    RunLoop::main().clearTaskTimes();
    std::shared_ptr<Page> page;
    asTask("opening the page", [&] {
        page = make();
        auto nav = std::make_shared<NavigationController>(page);
        g_window->setRootViewController(nav);
        g_window->layoutIfNeeded();
    });
    RunLoop::main().advance(1.0);
    RunLoop::main().runUntil([&] { return networkQuiet() && ready(*page); }, 60.0);
    RunLoop::main().runUntilIdle();
    const Shown shown = drawnFigures(ready(*page));
    ScreenRenderer::setDefersLargeDecodes(false);
    if (keep) *keep = page;
    return shown;
}

void recordShown(benchmark::State& state, const std::string& name, const Shown& shown) {
    // what the slowest tasks were, with QY_BENCH_SLOWEST set
    if (std::getenv("QY_BENCH_SLOWEST"))
        for (const auto& t : RunLoop::main().slowestTasks())
            std::fprintf(stderr, "%s: slow task %.1f ms: %s\n", name.c_str(), t.seconds * 1e3, t.what.c_str());
    if (shown.longestMs < 0) {
        state.SkipWithError("the page did not show the reply");
        return;
    }
    state.SetIterationTime(shown.longestMs / 1e3);
    g_peakMB[name].push_back(shown.peakMB);
    g_longestMs[name].push_back(shown.longestMs);
    state.counters["peak_MB"] = shown.peakMB;
}

qy::standin::StandinServer& bigStandin() {
    static qy::standin::StandinServer* server = [] {
        auto* s = new qy::standin::StandinServer();
        s->setRecordLimit(0);
        s->start(0);
        return s;
    }();
    return *server;
}

void standAppOn(qy::standin::StandinServer& server) {
    standApp();
    Settings::shared().pointAtServiceRoot(server.baseUrl());
}

// Short paragraphs of Chinese text with a link now and then, `bytes` long.
std::string paragraphsPage(size_t bytes) {
    std::string html = "<html><head><title>晴屿公交通知</title></head><body>";
    for (int i = 0; html.size() < bytes; ++i) {
        html += "<p>第" + std::to_string(i) + "条：因道路施工，18路公交车临时改经海滨路行驶，请乘客留意站牌。</p>";
        if (i % 20 == 0) html += "<a href=\"/Mobile/n/" + std::to_string(i) + "\">详情" + std::to_string(i) + "</a>";
    }
    return html + "</body></html>";
}

// Bytes that are no UTF-8 at all, in short paragraphs.
std::string invalidUtf8Page(size_t bytes) {
    std::mt19937 random(38);
    std::string html = "<html><body>";
    while (html.size() < bytes) {
        html += "<p>";
        for (int k = 0; k < 40; ++k) html += char(0x80 + random() % 0x7F);
        html += "</p>";
    }
    return html + "</body></html>";
}

struct PageCase {
    const char* name;
    std::string path;
    std::function<std::string()> html;
};

const std::vector<PageCase>& pageCases() {
    static const std::vector<PageCase> cases = {
        {"web_page_250kB", "/big/page250k.html", [] { return paragraphsPage(250 * 1000); }},
        {"web_page_4MB", "/big/page4M.html", [] { return paragraphsPage(size_t(3900) * 1000); }},
        {"web_page_210kB_invalid_utf8", "/big/invalid.html", [] { return invalidUtf8Page(210 * 1000); }},
    };
    return cases;
}

std::map<std::string, std::vector<double>> g_pageMsPerMB;
std::map<std::string, size_t> g_replyBytes;  // of the long lists

// The stand-in answers the action with `result` in the services' envelope, made once.
void answerWith(qy::standin::StandinServer& server, const std::string& module, const std::string& action,
                const Value& result, const std::string& what) {
    const std::string body = Value::dictionary({{"status", "200"}, {"result", result}}).toJson();
    g_replyBytes[what] = body.size();
    server.addReplyAction(module, action, [body](const qy::standin::Request&) {
        qy::standin::Reply r;
        r.body = body;
        return r;
    });
}
std::map<std::string, size_t> g_pageBytes;

class WebPage : public ViewController {
public:
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 160));  // a banner's strip
        view()->addSubview(web);
    }
    std::shared_ptr<WebView> web;
};

void BM_WebPage(benchmark::State& state) {
    auto& server = bigStandin();
    const PageCase& c = pageCases()[size_t(state.range(0))];
    state.SetLabel(c.name);
    if (!g_pageBytes.count(c.name)) {
        const std::string html = c.html();
        g_pageBytes[c.name] = html.size();
        server.addPage(c.path, html);
    }
    standAppOn(server);
    for (auto _ : state) {
        double started = 0;
        std::shared_ptr<WebPage> page;
        Shown shown = showPage<WebPage>(
            [&] {
                auto p = std::make_shared<WebPage>();
                p->view();
                started = nowMs();
                p->web->loadRequest(server.baseUrl() + c.path);
                return p;
            },
            [&](WebPage& p) { return !p.web->isLoading() && !p.web->URL().empty(); }, &page);
        const double drawn = nowMs();
        // and again scrolled to the middle of the page
        asTask("scrolled to the middle: drawing and reading the screen", [&] {
            auto scroll = page->web->scrollView();
            scroll->setContentOffset(Point{0, scroll->contentSize().height / 2});
            benchmark::DoNotOptimize(ScreenRenderer::renderKeyWindow());
            benchmark::DoNotOptimize(g_driver.screenText());
        });
        if (shown.longestMs >= 0) shown.longestMs = RunLoop::main().taskTimes().max() * 1e3;

        recordShown(state, c.name, shown);
        g_pageMsPerMB[c.name].push_back((drawn - started) / (double(g_pageBytes[c.name]) / 1e6));
        page.reset();
        g_window->setRootViewController(nullptr);
        RunLoop::main().advance(1.0);
    }
}

constexpr int kVehicleTypes = 95000;
constexpr int kBookings = 30000;
constexpr int kNoticeIds = 300000;

void BM_VehicleTypes(benchmark::State& state) {
    auto& server = bigStandin();
    static const bool answered = [&] {
        auto types = Value::array();
        for (int i = 0; i < kVehicleTypes; ++i)
            types.append(Value::dictionary({{"classname", "型" + std::to_string(i)}, {"classid", std::to_string(i)}}));
        answerWith(server, "zcsys", "getCXSort", Value::dictionary({{"array", types}}), "vehicle types");
        return true;
    }();
    (void)answered;
    standAppOn(server);
    for (auto _ : state) {
        Shown shown = showPage<qy::BusTypeViewController>(
            [] { return std::dynamic_pointer_cast<qy::BusTypeViewController>(qy::QyLang::loadNib("BusTypeViewController")); },
            [](qy::BusTypeViewController& p) { return p.cxRecords().count() == size_t(kVehicleTypes); });
        recordShown(state, "vehicle_types_95000", shown);
        g_window->setRootViewController(nullptr);
        RunLoop::main().advance(1.0);
    }
}

void logInStudent(qy::standin::StandinServer& server) {
    const qy::LoginTurn turn = qy::startLogin(qy::LoginKind::School);
    qy::applySchoolLogin(Value::fromJson(R"({"loginSuccess":"Y","state":{"state":"场内训练"},
        "stuInfo":{"stuName":"王一帆","carType":"C1","teamName":"一队","allTime":"40","inTime":"10",
        "outTime":"0","roleTime":"8","hpTime":"2","safeATime":"2"}})"),
                         Value("S2024002"), Value(server.baseUrl() + "/jxws/qingyu"), turn);
}

void BM_Bookings(benchmark::State& state) {
    auto& server = bigStandin();
    static const bool answered = [&] {
        auto bookings = Value::array();
        for (int i = 0; i < kBookings; ++i) {
            // two years of lessons, some with the shuttle
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + i / 9000, 1 + (i / 750) % 12, 1 + (i / 25) % 28);
            auto b = Value::dictionary({{"id", "B" + std::to_string(i)}, {"teaName", "王建国"}, {"preDate", date},
                                        {"preTime", "08:00"}, {"preType", "场内训练"}, {"preState", i % 3 ? "1" : "0"}});
            if (i % 10 == 0) {
                b.set("busLine", "火车站—训练场");
                b.set("busstation", "火车站北广场");
                b.set("beginTime", "07:10");
            }
            bookings.append(b);
        }
        answerWith(server, "jx", "getPrecontractList", Value::dictionary({{"array", bookings}}), "bookings");
        return true;
    }();
    (void)answered;
    standAppOn(server);
    logInStudent(server);
    const bool list = state.range(0) == 1;
    state.SetLabel(list ? "预约查询" : "我的信息");
    for (auto _ : state) {
        Shown shown;
        if (list) {
            shown = showPage<qy::JxYyQueryViewController>(
                [] { return std::dynamic_pointer_cast<qy::JxYyQueryViewController>(qy::QyLang::loadNib("JxYyQueryViewController")); },
                [](qy::JxYyQueryViewController& p) { return p.preYyList().count() == size_t(kBookings); });
        } else {
            shown = showPage<qy::MyInfoViewController>(
                [] { return std::dynamic_pointer_cast<qy::MyInfoViewController>(qy::QyLang::loadNib("MyInfoViewController")); },
                [](qy::MyInfoViewController& p) { return !p.nearPreInfo().isNull(); });
        }
        recordShown(state, list ? "bookings_30000_list" : "bookings_30000_student_page", shown);
        g_window->setRootViewController(nullptr);
        RunLoop::main().advance(1.0);
    }
}

void BM_NoticeIds(benchmark::State& state) {
    auto& server = bigStandin();
    static const bool answered = [&] {
        std::string ids;
        for (int i = 0; i < kNoticeIds; ++i) ids += (i ? "," : "") + std::to_string(100000 + i);
        answerWith(server, "common", "getNoticeNum", Value::dictionary({{"ids", ids}}), "notice ids");
        return true;
    }();
    (void)answered;
    standAppOn(server);
    auto reads = Value::array();
    for (int i = 0; i < 100; ++i) reads.append(std::to_string(100000 + i * 7));
    qy::ListFile::writeList(qy::NoticeRead::kFileName, reads);
    for (auto _ : state) {
        Shown shown = showPage<qy::MainViewController>(
            [] { return std::dynamic_pointer_cast<qy::MainViewController>(qy::QyLang::loadNib("MainViewController")); },
            [](qy::MainViewController& p) { return p.noticeIdCount() == size_t(kNoticeIds); });
        recordShown(state, "notice_ids_300000", shown);
        g_window->setRootViewController(nullptr);
        RunLoop::main().advance(1.0);
    }
}

// ---- a long line on the line page, and many stations nearby

// The stations of one direction of a line: "长线站<n>", ids from `firstId`.
Value lineStations(int count, int firstId) {
    auto list = Value::array();
    for (int i = 0; i < count; ++i)
        list.append(Value::dictionary({{"busStationId", std::to_string(firstId + i)},
                                       {"busStationName", "长线站" + std::to_string(i + 1)},
                                       {"sn", std::to_string(i + 1)}}));
    return list;
}

std::string lineReply(int count) {
    auto result = Value::dictionary({{"shangxing", lineStations(count, 1000000)},
                                     {"xiaxing", lineStations(count, 2000000)},
                                     {"roundRunPath", "1"}});
    return Value::dictionary({{"status", "200"}, {"result", result}}).toJson();
}

// The most stations a line may have for its station list to pass the reply limit, with room
// for the page's other replies in hand at the same time.
int longestLineStations() {
    static const int most = [] {
        const size_t room = HttpClient::shared().replyLimit() - 64 * 1024;
        int low = 1000, high = 100000;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (lineReply(mid).size() <= room) low = mid;
            else high = mid - 1;
        }
        return low;
    }();
    return most;
}

int lineStationsOf(int which) { return which == 0 ? 20000 : longestLineStations(); }

// Line "9<n>" answers with n stations each way and a few buses along it.
void answerLongLines(qy::standin::StandinServer& server) {
    static bool done = false;
    if (done) return;
    done = true;
    std::map<std::string, std::string> bodies;
    for (int which : {0, 1}) {
        const int n = lineStationsOf(which);
        bodies[std::to_string(900000 + n)] = lineReply(n);
        g_replyBytes["a line of " + std::to_string(n) + " stations"] = bodies[std::to_string(900000 + n)].size();
    }
    server.addReplyAction("bus", "searchSSR", [bodies](const qy::standin::Request& r) {
        qy::standin::Reply reply;
        auto it = bodies.find(r.field("rpId"));
        reply.body = it == bodies.end() ? R"({"status":"404"})" : it->second;
        return reply;
    });
    server.addReplyAction("bus", "gpsForRPF", [](const qy::standin::Request& r) {
        const int n = std::stoi(r.field("rpId")) - 900000;
        const int base = r.field("flag") == "3" ? 2000000 : 1000000;
        auto lists = Value::array();
        for (int k = 0; k < 40; ++k) {
            const int sn = 1 + (k * 997) % std::max(1, n);
            lists.append(Value::dictionary({{"busStationId", std::to_string(base + sn - 1)},
                                            {"voiceSn", std::to_string(sn)},
                                            {"outstate", k % 3 ? "0" : "1"}}));
        }
        qy::standin::Reply reply;
        reply.body = Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lists", lists}})}}).toJson();
        return reply;
    });
}

std::map<std::string, std::vector<double>> g_caseLongestMs;  // of the cases below, set against 50 ms

void recordCase(const std::string& name, const Shown& shown) {
    if (std::getenv("QY_BENCH_SLOWEST"))
        for (const auto& t : RunLoop::main().slowestTasks())
            std::fprintf(stderr, "%s: slow task %.1f ms: %s\n", name.c_str(), t.seconds * 1e3, t.what.c_str());
    g_peakMB[name].push_back(shown.peakMB);
    g_caseLongestMs[name].push_back(shown.longestMs);
}

// The line page opened from the line search on a line of 20,000 stations and on the longest
// the reply limit lets through: its first opening (the stations from the network), opening it
// again (from the reply cache), and the other direction.
void BM_LongLine(benchmark::State& state) {
    auto& server = bigStandin();
    answerLongLines(server);
    standAppOn(server);
    const int n = lineStationsOf(int(state.range(0)));
    const std::string name = "line_" + std::to_string(n);
    state.SetLabel(std::to_string(n) + " stations");
    const Value record = Value::dictionary(
        {{"runPathId", std::to_string(900000 + n)}, {"runPathName", "长线" + std::to_string(n) + "路"},
         {"startName", "长线站1"}, {"endName", "长线站" + std::to_string(n)}});
    auto shownUp = [n](qy::GpsCarViewController& p, bool up) {
        auto strip = p.treeNodeView();
        return strip && strip->nodeNums() == n && p.carsGps().count() > 0 && p.flag() == up &&
               strip->nodes()[size_t(0)]["busStationId"].stringValue() == std::to_string(up ? 1000000 : 2000000);
    };
    bool failed = false;
    double worst = 0;
    for (auto _ : state) {
        qy::DataCacheManager::getInstance().idleAll();
        for (const char* phase : {"first", "cached"}) {
            ScreenRenderer::setDefersLargeDecodes(true);
            resetPeakMemory();
            RunLoop::main().clearTaskTimes();
            std::shared_ptr<qy::GpsCarViewController> page;
            asTask("opening the page", [&] {
                page = qy::GpsCarViewController::initWithinfo("GpsCarViewController", nullptr, record, true, Value(), Value());
                auto nav = std::make_shared<NavigationController>(page);
                g_window->setRootViewController(nav);
                g_window->layoutIfNeeded();
            });
            RunLoop::main().advance(1.0);
            RunLoop::main().runUntil([&] { return networkQuiet() && shownUp(*page, true); }, 60.0);
            RunLoop::main().runUntilIdle();
            Shown shown = drawnFigures(shownUp(*page, true));
            recordCase(name + "_" + phase, shown);
            worst = std::max(worst, shown.longestMs);
            failed |= shown.longestMs < 0;
            if (std::string(phase) == "cached") {
                // the other direction, on the page opened from the cache
                resetPeakMemory();
                RunLoop::main().clearTaskTimes();
                asTask("换向", [&] { page->changeFlag(nullptr); });
                RunLoop::main().advance(1.0);
                RunLoop::main().runUntil([&] { return networkQuiet() && shownUp(*page, false); }, 60.0);
                RunLoop::main().runUntilIdle();
                shown = drawnFigures(shownUp(*page, false));
                recordCase(name + "_reverse", shown);
                worst = std::max(worst, shown.longestMs);
                failed |= shown.longestMs < 0;
            }
            ScreenRenderer::setDefersLargeDecodes(false);
            page.reset();
            g_window->setRootViewController(nullptr);
            RunLoop::main().advance(6.0);  // the toasts go
        }
        if (failed) state.SkipWithError("the page did not show the line");
        state.SetIterationTime(worst / 1e3);
    }
}

constexpr int kNearbyStations = 45000;

// 45,000 stations within 1,500 m of the configured position, two of each name (one per
// direction of a road), as the nearby-stations ask answers them.
void answerNearbyStations(qy::standin::StandinServer& server) {
    static bool done = false;
    if (done) return;
    done = true;
    std::mt19937 random(45);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double lat = 24.48, lon = 118.09;
    auto array = Value::array();
    for (int i = 0; i < kNearbyStations; ++i) {
        // evenly over the disc: a radius by the square root
        const double r = 1500.0 * std::sqrt(unit(random)), a = 2 * 3.14159265358979 * unit(random);
        const double dLat = r * std::cos(a) / 111320.0, dLon = r * std::sin(a) / (111320.0 * std::cos(lat * 3.14159265358979 / 180));
        char latText[32], lonText[32];
        std::snprintf(latText, sizeof latText, "%.6f", lat + dLat);
        std::snprintf(lonText, sizeof lonText, "%.6f", lon + dLon);
        array.append(Value::dictionary({{"busStationId", std::to_string(i)},
                                        {"busStationName", "近" + std::to_string(i / 2)},
                                        {"lat", latText},
                                        {"lon", lonText}}));
    }
    answerWith(server, "bus", "getStations", Value::dictionary({{"array", array}}), "nearby stations");
}

// 周边 (the nearby map) and 附近站点 (the search tab's picker of stations near the user), each
// answered with 45,000 stations.
void BM_NearbyStations(benchmark::State& state) {
    auto& server = bigStandin();
    answerNearbyStations(server);
    standAppOn(server);
    const bool map = state.range(0) == 0;
    state.SetLabel(map ? "周边" : "附近站点");
    for (auto _ : state) {
        Shown shown;
        if (map) {
            shown = showPage<qy::NearByViewController>(
                [] { return std::dynamic_pointer_cast<qy::NearByViewController>(qy::QyLang::loadNib("NearByViewController")); },
                [](qy::NearByViewController& p) {
                    return p.stations().count() == size_t(kNearbyStations) && !p.stationAnnotations().empty();
                });
        } else {
            shown = showPage<qy::SearchViewController>(
                [] {
                    auto p = std::dynamic_pointer_cast<qy::SearchViewController>(
                        ClassRegistry::shared().createViewController("SearchViewController", "SearchViewController"));
                    p->view();
                    p->startLocation(nullptr);
                    return p;
                },
                [](qy::SearchViewController& p) { return p.nearStations().size() == size_t(kNearbyStations / 2); });
        }
        recordShown(state, map ? "nearby_45000_map" : "nearby_45000_picker", shown);
        g_window->setRootViewController(nullptr);
        RunLoop::main().advance(6.0);
    }
}

}  // namespace

BENCHMARK(BM_LongLine)->DenseRange(0, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearbyStations)->DenseRange(0, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPage)->DenseRange(0, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VehicleTypes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bookings)->DenseRange(0, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoticeIds)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileReply)->DenseRange(0, 4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSearchShown)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // two malloc heaps for all threads, as the program has: memory a worker freed is not kept
    // in a heap of its own
    mallopt(M_ARENA_MAX, 2);
    std::vector<qy::bench::Goal> goals;
    const char* names[] = {"153 kB of gzip inflating to 60 MB of JSON", "30 MB of JSON", "a gzip bomb, 1 MB on the wire",
                           "100 MB, cut at the limit", "10^6 nested objects"};
    for (int i = 0; i < 5; ++i)
        goals.push_back({"BM_HostileReply/" + std::to_string(i), std::string(names[i]) + ": longest main-loop task", 50.0});
    goals.push_back({"BM_LineSearchShown", "line search of " + std::to_string(kRows) + " rows shown, main-thread CPU", 50.0});
    for (size_t i = 0; i < pageCases().size(); ++i)
        goals.push_back({"BM_WebPage/" + std::to_string(i), std::string(pageCases()[i].name) + ": longest main-loop task", 50.0});
    goals.push_back({"BM_VehicleTypes", "95,000 vehicle types shown: longest main-loop task", 50.0});
    goals.push_back({"BM_Bookings/0", "30,000 bookings on the student page: longest main-loop task", 50.0});
    goals.push_back({"BM_Bookings/1", "30,000 bookings in the bookings list: longest main-loop task", 50.0});
    goals.push_back({"BM_NoticeIds", "300,000 notice ids, 100 read: longest main-loop task", 50.0});
    goals.push_back({"BM_LongLine/0", "a line of 20,000 stations: longest main-loop task of its three cases", 50.0});
    goals.push_back({"BM_LongLine/1", "the longest line the reply limit lets through: longest main-loop task of its three cases", 50.0});
    goals.push_back({"BM_NearbyStations/0", "45,000 stations on 周边: longest main-loop task", 50.0});
    goals.push_back({"BM_NearbyStations/1", "45,000 stations on 附近站点: longest main-loop task", 50.0});
    return qy::bench::run(argc, argv, goals, [](const qy::bench::Figures&) {
        bool ok = true;
        for (const auto& [name, peaks] : g_peakMB) {
            const double mb = qy::bench::median(peaks);
            char shown[64];
            std::snprintf(shown, sizeof shown, "median %.1f MB of %zu runs", mb, peaks.size());
            ok &= qy::bench::tell(name + ": peak memory", shown, mb, 150.0, "150 MB");
        }
        // a web page costs in proportion to its size: per MB, the large page no more than twice the small
        const auto small = g_pageMsPerMB.find("web_page_250kB"), large = g_pageMsPerMB.find("web_page_4MB");
        if (small != g_pageMsPerMB.end() && large != g_pageMsPerMB.end()) {
            const double perSmall = qy::bench::median(small->second), perLarge = qy::bench::median(large->second);
            char shown[128];
            std::snprintf(shown, sizeof shown, "%.0f ms per MB (250 kB page: %.0f ms per MB)", perLarge, perSmall);
            ok &= qy::bench::tell("web page of 4 MB, load to drawn", shown, perLarge, 2 * perSmall, "twice the 250 kB page's");
        }
        for (const auto& [name, longest] : g_caseLongestMs) {
            const double ms = qy::bench::median(longest);
            char shown[64];
            std::snprintf(shown, sizeof shown, "median %.1f ms of %zu runs", ms, longest.size());
            ok &= qy::bench::tell(name + ": longest main-loop task", shown, ms, 50.0, "50 ms");
        }
        for (const auto& [what, bytes] : g_replyBytes) std::printf("the reply of %s: %zu bytes\n", what.c_str(), bytes);
        for (const auto& [what, bytes] : g_pageBytes) std::printf("%s: %zu bytes\n", what.c_str(), bytes);
        if (auto it = g_longestMs.find("line_search"); it != g_longestMs.end())
            std::printf("line search of %d rows shown: longest main-loop task median %.1f ms; its reply %zu bytes; "
                        "reply limit %zu bytes\n",
                        kRows, qy::bench::median(it->second), g_lineSearchBytes, HttpClient::shared().replyLimit());
        return ok;
    });
}
