// A PNG shot of the home screen: what drawing it costs the main loop, the first time (cold:
// pictures scaled, text laid out) and each time after (the figure that counts: under 25 ms).
// The home page stands over the stand-in services as in the program.

#include <benchmark/benchmark.h>

#include "bench/Figures.h"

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
#include "platform/render/ScreenRenderer.h"
#include "platform/net/HttpClient.h"
#include "standin/StandinServer.h"

namespace {

using namespace platform;

double g_firstMs = 0;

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

}  // namespace

BENCHMARK(BM_HomeShotAfterTheFirst)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return qy::bench::run(argc, argv, {{"BM_HomeShotAfterTheFirst", "home screen shot after the first, main loop", 25.0}},
                          [](const qy::bench::Figures&) {
                              std::printf("home screen shot, the first: %.1f ms\n", g_firstMs);
                              return true;
                          });
}
