// A PNG shot of the home screen: what drawing it costs the main loop, the first time (cold:
// pictures scaled, text laid out) and each time after (the figure that counts: under 25 ms).
// The home page stands over the stand-in services as in the program. Prints the median of the
// later shots against its limit; exits non-zero when it misses or nothing ran.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/draw/ScreenRenderer.h"
#include "platform/net/HttpClient.h"
#include "standin/StandinServer.h"

namespace {

using namespace platform;

double g_firstMs = 0, g_laterMs = 0;

bool networkQuiet() {
    auto& http = HttpClient::shared();
    return http.activeTransfers() == 0 && http.queuedTransfers() == 0;
}

void standHome() {
    static bool done = false;
    if (done) return;
    done = true;
    static qy::standin::StandinServer server;
    server.setRecordLimit(0);
    server.start(0);
    const auto home = std::filesystem::temp_directory_path() / "qingyu-bench-home-shot";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    AppHome::setRoot(home.string());
    Settings::shared().pointAtServiceRoot(server.baseUrl());
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    qy::AppDelegate::setPreparesDuringSplash(false);
    ScreenRenderer::install();
    qy::launchApp();
    for (int i = 0; i < 10; ++i) {  // past the splash, with the home's replies in
        RunLoop::main().advance(1.0);
        RunLoop::main().runUntil(networkQuiet, 5.0);
    }
    const auto start = std::chrono::steady_clock::now();
    auto first = ScreenRenderer::renderKeyWindow();
    g_firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!first) std::fprintf(stderr, "home_shot: no screen to draw\n");
}

void BM_HomeShotAfterTheFirst(benchmark::State& state) {
    standHome();
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::renderKeyWindow());
}

class Figures : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
                g_laterMs = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
};

}  // namespace

BENCHMARK(BM_HomeShotAfterTheFirst)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Figures reporter;
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0) {
        std::fprintf(stderr, "home_shot: no benchmark ran\n");
        return 1;
    }
    const bool ok = g_laterMs > 0 && g_laterMs < 25.0;
    std::printf("\nhome screen shot: first %.1f ms, after the first (median) %.2f ms of main loop (limit 25 ms) %s\n",
                g_firstMs, g_laterMs, ok ? "ok" : "MISSED");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
