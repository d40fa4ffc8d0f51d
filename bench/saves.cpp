// What a user-defaults change costs the main loop: writing the whole file there (an atomic
// write with its fsyncs, as every change did before) against saving it through SaveQueue (a
// copy and the end-of-turn hand-over; the write runs on the queue's thread). Times are the
// main thread's own, wall clock (the fsync wait is a stall even though it uses no CPU). Build
// with -DQY_BENCH=ON (the default) and run build/bench/bench_saves.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/Figures.h"
#include "platform/core/AppHome.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/UserDefaults.h"

namespace {

using platform::PropertyList;
using platform::RunLoop;
using platform::SaveQueue;
using platform::UserDefaults;
using platform::Value;

// A temporary app home for the run, removed at the end.
struct Home {
    std::string root;
    Home() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qybench-saves-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        root = tmpl;
        platform::AppHome::setRoot(root);
    }
    ~Home() {
        SaveQueue::shared().flush();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string defaultsPath() const { return platform::AppHome::preferencesPath() + "/bench.plist"; }
};

// Defaults of a used app: remembered login, a few flags and some short lists.
Value typicalDefaults(int keys) {
    Value d = Value::dictionary();
    d.set("rememberName", "li.wei");
    d.set("rememberFlag", true);
    for (int i = 0; i < keys; ++i) {
        if (i % 3 == 0) d.set("list" + std::to_string(i), Value::array({"晴屿汽车站", "东港码头", "火车站"}));
        else d.set("key" + std::to_string(i), "value " + std::to_string(i));
    }
    return d;
}

// Before: the change and the whole file written on the main thread.
void BM_DefaultsSetWrittenOnTheMainLoop(benchmark::State& state) {
    Home home;
    Value values = typicalDefaults(int(state.range(0)));
    const std::string path = home.defaultsPath();
    int64_t n = 0;
    for (auto _ : state) {
        values.set("counter", Value((long long)++n));
        if (!PropertyList::write(path, values)) state.SkipWithError("write failed");
    }
    state.SetLabel("main thread writes");
}

// After: the change saved, and the loop turn ended (its hand-over to the writer runs here).
void BM_DefaultsSetSavedOffTheMainLoop(benchmark::State& state) {
    Home home;
    const std::string path = home.defaultsPath();
    PropertyList::write(path, typicalDefaults(int(state.range(0))));
    UserDefaults defaults(path);
    auto& loop = RunLoop::main();
    int64_t n = 0;
    for (auto _ : state) {
        defaults.setInteger("counter", ++n);
        loop.runUntilIdle();
    }
    SaveQueue::shared().flush();  // after the timed loop
    state.SetLabel("save queue");
}

BENCHMARK(BM_DefaultsSetWrittenOnTheMainLoop)->Arg(30)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultsSetSavedOffTheMainLoop)->Arg(30)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qy::bench::run(argc, argv); }
