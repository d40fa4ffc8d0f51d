// Loopback form POST through HttpClient (start → completion on the main loop) beside a bare
// libcurl easy request on a reused handle to the same in-process server. The ratio of the two
// shows what the client's bookkeeping costs; it should stay at 1.2 or below. The service path
// (form parameters → HttpService → JSON delegate) should stay at 1.25 or below. And the longest
// main-loop task while a 4 MB body comes in (goal 50 ms; pin it to two cores, e.g.
// `taskset -c 4,5 bench_http_client --benchmark_filter=Receive`).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "net/HttpService.h"
#include "net/HttpServiceDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "standin/StandinServer.h"

namespace {

const char* kReply = "{\"status\":\"1\",\"result\":[{\"runPathName\":\"K1\",\"runPathId\":\"101\"}]}";

class Server {
public:
    Server() {
        // Keep one connection for the whole run on both sides, as a phone talking to one host does.
        m_http.set_keep_alive_max_count(1000000);
        m_http.set_keep_alive_timeout(30);
        // Without it the reply's header and body writes meet delayed ACKs (40 ms a request).
        m_http.set_tcp_nodelay(true);
        m_http.Post("/KovaltWebService/bus/getStations", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kReply, "application/json; charset=utf-8");
        });
        // a body as large as the client takes, sent as it is (a type the server does not compress)
        m_http.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            static const std::string body(platform::HttpClient::kReplyLimit, 'x');
            res.set_content(body, "application/octet-stream");
        });
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        while (!m_http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        m_http.stop();
        qy::standin::shutDownAcceptedConnections(m_port);
        m_thread.join();
    }
    std::string url(const std::string& path = "/KovaltWebService/bus/getStations") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

Server& server() {
    static Server s;
    return s;
}

const std::string kBody = "stationName=%E7%81%AB%E8%BD%A6%E7%AB%99&cityCode=0851";

void BM_HttpClientPost(benchmark::State& state) {
    auto& loop = platform::RunLoop::main();
    auto& client = platform::HttpClient::shared();
    const std::string url = server().url();
    size_t failures = 0;
    for (auto _ : state) {
        platform::HttpRequest r(url);
        r.setPostValue("stationName", "火车站");
        r.setPostValue("cityCode", "0851");
        bool done = false;
        client.start(std::move(r), [&](const platform::HttpReply* reply, const platform::HttpError*) {
            done = true;
            if (!reply || reply->text.size() < 10) ++failures;
        });
        if (!loop.runUntil([&] { return done; }, 10)) ++failures;
    }
    if (failures) state.SkipWithError("requests failed");
}

// The app's whole way: form parameters → HttpService → reply parsed → JSON delegate.
class CountingDelegate : public qy::HttpServiceJsonDelegate {
public:
    bool done = false;
    bool ok = false;
    void requestJsonFinished(const platform::Value& json, const std::string&) override {
        done = true;
        ok = json.isDict();
    }
};

void BM_ServicePost(benchmark::State& state) {
    auto& loop = platform::RunLoop::main();
    qy::HttpService service;
    const std::string url = server().url();
    size_t failures = 0;
    for (auto _ : state) {
        auto params = platform::Value::dictionary();
        params.set("stationName", platform::Value("火车站"));
        params.set("cityCode", platform::Value("0851"));
        auto delegate = std::make_shared<CountingDelegate>();
        service.asyncPostService(url, params, delegate);
        if (!loop.runUntil([&] { return delegate->done; }, 10) || !delegate->ok) ++failures;
    }
    if (failures) state.SkipWithError("requests failed");
}

// Receiving a body of the reply limit (4 MB) on the main loop: the time it counts is the
// longest main-loop task from the start to the completion (goal 50 ms on two cores).
void BM_Receive4MB(benchmark::State& state) {
    auto& loop = platform::RunLoop::main();
    auto& client = platform::HttpClient::shared();
    const std::string url = server().url("/large");
    size_t failures = 0;
    for (auto _ : state) {
        platform::HttpRequest r(url);
        r.method = "GET";
        bool done = false;
        // as the program does between steps: pages freed before are the system's again, so
        // the body is received into memory the process touches anew, as in the app
        malloc_trim(0);
        loop.clearTaskTimes();
        client.start(std::move(r), [&](const platform::HttpReply* reply, const platform::HttpError*) {
            done = true;
            if (!reply || reply->bytes.size() != platform::HttpClient::kReplyLimit) ++failures;
        });
        if (!loop.runUntil([&] { return done; }, 10)) ++failures;
        state.SetIterationTime(loop.taskTimes().max());
        // the reply is freed off the main loop: let that end before the next one comes
        loop.runUntil([&] { return client.activeTransfers() == 0 && client.replyBytesHeld() == 0; }, 10);
    }
    if (failures) state.SkipWithError("requests failed");
}

size_t discard(char*, size_t size, size_t count, void* user) {
    *static_cast<size_t*>(user) += size * count;
    return size * count;
}

void BM_BareCurlPost(benchmark::State& state) {
    const std::string url = server().url();
    CURL* easy = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    size_t received = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(kBody.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    size_t failures = 0;
    for (auto _ : state) {
        received = 0;
        if (curl_easy_perform(easy) != CURLE_OK || received < 10) ++failures;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    if (failures) state.SkipWithError("requests failed");
}

}  // namespace

int main(int argc, char** argv) {
    server();
    // Alternate short rounds of the two so a busy machine weighs on both alike: each round is
    // one run of each, and the medians are taken over the rounds.
    for (int round = 0; round < 5; ++round) {
        benchmark::RegisterBenchmark("BM_HttpClientPost", BM_HttpClientPost)->UseRealTime()->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_BareCurlPost", BM_BareCurlPost)->UseRealTime()->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_ServicePost", BM_ServicePost)->UseRealTime()->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_Receive4MB", BM_Receive4MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    }
    auto ratios = [](const qy::bench::Figures& figures) {
        const auto client = figures.medianMs("BM_HttpClientPost"), bare = figures.medianMs("BM_BareCurlPost"),
                   service = figures.medianMs("BM_ServicePost");
        bool ok = true;
        auto ratio = [&](const char* what, std::optional<double> over, double goal) {
            if (!over || !bare) return;
            char shown[32], limit[32];
            std::snprintf(shown, sizeof shown, "%.3f", *over / *bare);
            std::snprintf(limit, sizeof limit, "%.2f", goal);
            ok &= qy::bench::tell(what, shown, *over / *bare, goal, limit);
        };
        ratio("client/bare time ratio of the medians", client, 1.2);
        ratio("service/bare time ratio of the medians", service, 1.25);
        return ok;
    };
    return qy::bench::run(argc, argv, {{"BM_Receive4MB", "longest main-loop task receiving a 4 MB body", 50}}, ratios, 1);
}
