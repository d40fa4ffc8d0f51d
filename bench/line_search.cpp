// A line search answered with 10,000 rows (about a megabyte): the reply parsed, handed to the
// search page, its table laid out and the screen drawn, that is what the main loop spends from
// the reply to the rows on screen; limit 50 ms. And `type` of 100,000 characters into a field,
// one keystroke each; limit 0.5 s. Prints both medians against their limits; exits non-zero
// when one misses.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bus/SearchViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/draw/ScreenRenderer.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Driver.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"

namespace {

using namespace platform;

constexpr int kRows = 10000;
constexpr int kCharacters = 100000;

std::string reply() {
    auto lines = Value::array();
    for (int i = 0; i < kRows; ++i)
        lines.append(Value::dictionary({{"runPathId", std::to_string(1000 + i)},
                                        {"runPathName", std::to_string(i % 300 + 1) + "路"},
                                        {"startName", "火车站" + std::to_string(i)},
                                        {"endName", "晴屿大学（南门）" + std::to_string(i)},
                                        {"flag", i % 2 ? "1" : "0"}}));
    return Value::dictionary({{"status", "200"}, {"result", Value::dictionary({{"lines", lines}})}}).toJson();
}

std::shared_ptr<Window> g_window;

std::shared_ptr<qy::SearchViewController> searchPage() {
    g_window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto page = std::dynamic_pointer_cast<qy::SearchViewController>(
        ClassRegistry::shared().createViewController("SearchViewController", "SearchViewController"));
    g_window->setRootViewController(page);
    g_window->makeKeyAndVisible();
    g_window->layoutIfNeeded();
    return page;
}

void BM_LineSearchReplyShown(benchmark::State& state) {
    auto page = searchPage();
    const std::string text = reply();
    for (auto _ : state) {
        Value json = Value::fromJson(text);
        json.makeReadOnly();
        page->requestJsonFinished(json, "http://127.0.0.1/bus/allStationOfRPName");
        auto shot = ScreenRenderer::renderKeyWindow();  // lays out and draws the screen
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        page->requestJsonFinished(Value::fromJson(R"({"status":"200","result":{"lines":[]}})"),
                                  "http://127.0.0.1/bus/allStationOfRPName");
        RunLoop::main().advance(5.0);  // toasts and animations settle
        state.ResumeTiming();
    }
}

void BM_TypeLongText(benchmark::State& state) {
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto field = std::make_shared<TextField>(Rect(10, 100, 300, 30));
    window->addSubview(field);
    Driver driver;
    std::string text;
    for (int i = 0; i < kCharacters; ++i) text += char('a' + i % 26);
    for (auto _ : state) {
        field->setText({});
        driver.typeText(field, text);
        benchmark::DoNotOptimize(field->text().size());
    }
}

double g_replyMs = 0, g_typeMs = 0;

class Figures : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.aggregate_name != "median") continue;
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.benchmark_name().find("LineSearch") != std::string::npos) g_replyMs = ms;
            if (run.benchmark_name().find("Type") != std::string::npos) g_typeMs = ms;
        }
    }
};

}  // namespace

BENCHMARK(BM_LineSearchReplyShown)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_TypeLongText)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv) {
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    ScreenRenderer::install();
    benchmark::Initialize(&argc, argv);
    Figures reporter;
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0) {
        std::fprintf(stderr, "line_search: no benchmark ran\n");
        return 1;
    }
    const bool replyOk = g_replyMs > 0 && g_replyMs < 50.0, typeOk = g_typeMs > 0 && g_typeMs < 500.0;
    std::printf("\nline search reply of %d rows shown (median): %.3f ms of main loop (limit 50 ms) %s\n", kRows, g_replyMs,
                replyOk ? "ok" : "MISSED");
    std::printf("type of %d characters (median): %.1f ms (limit 500 ms) %s\n", kCharacters, g_typeMs,
                typeOk ? "ok" : "MISSED");
    benchmark::Shutdown();
    return replyOk && typeOk ? 0 : 1;
}
