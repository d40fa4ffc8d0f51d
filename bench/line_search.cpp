// A line search answered with 10,000 rows (about a megabyte): the reply parsed, handed to the
// search page, its table laid out and the screen drawn, that is what the main loop spends from
// the reply to the rows on screen; limit 50 ms. And `type` of 100,000 characters into a field,
// one keystroke each; limit 0.5 s.

#include <benchmark/benchmark.h>

#include "bench/Figures.h"

#include <cstdio>
#include <memory>
#include <string>

#include "bus/SearchViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/render/ScreenRenderer.h"
#include "platform/view/ClassRegistry.h"
#include "platform/view/Driver.h"
#include "platform/view/TextField.h"
#include "platform/view/Window.h"

namespace {

using namespace platform;

// The figure's label in main is built from this count too, so the two change together.
constexpr int kRows = 10000;
constexpr int kCharacters = 100000;

// Builds the reply as JSON text, so the benchmark has something to parse. Ids are distinct, but
// line names repeat every 300 rows: row 0 and row 300 are both "1路", with ids 1000 and 1300.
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

// Keeps the window owned after searchPage() returns; a later call replaces it with a new one.
std::shared_ptr<Window> g_window;

std::shared_ptr<qy::SearchViewController> searchPage() {
    g_window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    auto page = std::dynamic_pointer_cast<qy::SearchViewController>(
        ClassRegistry::shared().createViewController("SearchViewController", "SearchViewController"));
    g_window->setRootViewController(page);
    g_window->makeKeyAndVisible();
    // The empty page is laid out here, before timing starts, so its first layout is not counted
    // against the reply.
    g_window->layoutIfNeeded();
    return page;
}

void BM_LineSearchReplyShown(benchmark::State& state) {
    auto page = searchPage();
    // Built once outside the loop: making the text is not part of the measured time, parsing it
    // is.
    const std::string text = reply();
    for (auto _ : state) {
        Value json = Value::fromJson(text);
        json.makeReadOnly();
        page->requestJsonFinished(json, "http://127.0.0.1/bus/allStationOfRPName");
        auto shot = ScreenRenderer::renderKeyWindow();  // lays out and draws the screen
        benchmark::DoNotOptimize(shot);
        // Emptying the page and letting it settle stay out of the figure.
        state.PauseTiming();
        // An empty list through the same handler, so the next pass again goes from no rows to all
        // of them.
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
    // The letters cycle through the alphabet: character 25 is 'z' and character 26 is 'a' again.
    for (int i = 0; i < kCharacters; ++i) text += char('a' + i % 26);
    for (auto _ : state) {
        // Without this a second pass would type onto the end of the first one's text.
        field->setText({});
        driver.typeText(field, text);
        benchmark::DoNotOptimize(field->text().size());
    }
}

}  // namespace

BENCHMARK(BM_LineSearchReplyShown)->Unit(benchmark::kMillisecond);
// One iteration types the whole text, so the reported time covers all the characters and not one
// keystroke.
BENCHMARK(BM_TypeLongText)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // Set before any benchmark runs, since the page benchmark advances this loop by five seconds
    // in each pass.
    RunLoop::main().setClock(std::make_shared<VirtualClock>());
    ScreenRenderer::install();
    // Each name must match a registered benchmark; the limits are in milliseconds, so 500.0 is
    // half a second.
    return qy::bench::run(
        argc, argv,
        {{"BM_LineSearchReplyShown", "line search reply of " + std::to_string(kRows) + " rows shown, main loop", 50.0},
         {"BM_TypeLongText", "type of " + std::to_string(kCharacters) + " characters", 500.0}});
}
