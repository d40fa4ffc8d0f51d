// What it costs to hand a cached reply to a page without letting the page change it for the
// next one: making the stored reply read-only once (then every asker gets it as it is) against
// a deep copy for every asker. Replies the size of a long station or timetable list (rows of
// ten fields). Build with -DQY_BENCH=ON (the default) and run build/bench/bench_cached_reply.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/Figures.h"
#include "platform/core/Value.h"

namespace {

using platform::Value;

Value reply(int rows) {
    Value list = Value::array();
    for (int i = 0; i < rows; ++i) {
        Value row = Value::dictionary();
        row.set("runPathId", std::to_string(100 + i));
        row.set("runPathName", "K" + std::to_string(i) + "路");
        row.set("startStation", "晴屿汽车站");
        row.set("endStation", "东港码头");
        row.set("firstTime", "06:00");
        row.set("lastTime", "21:30");
        row.set("price", 2);
        row.set("stationCount", 18 + i % 7);
        row.set("busType", i % 2 ? "空调" : "普通");
        row.set("remark", "");
        list.append(row);
    }
    Value envelope = Value::dictionary();
    envelope.set("status", "1");
    envelope.set("result", list);
    return envelope;
}

// Once, when the reply is stored.
void BM_MakeReadOnlyWhenStored(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Value r = reply(int(state.range(0)));
        state.ResumeTiming();
        r.makeReadOnly();
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel("once per reply");
}

// For every asker: the read-only reply is the stored object itself.
void BM_HandOutReadOnly(benchmark::State& state) {
    Value stored = reply(int(state.range(0)));
    stored.makeReadOnly();
    for (auto _ : state) {
        Value given = stored;
        benchmark::DoNotOptimize(given);
    }
    state.SetLabel("per asker");
}

// For every asker: a deep copy the page may change.
void BM_HandOutDeepCopy(benchmark::State& state) {
    Value stored = reply(int(state.range(0)));
    for (auto _ : state) {
        Value given = stored.deepCopy();
        benchmark::DoNotOptimize(given);
    }
    state.SetLabel("per asker");
}

BENCHMARK(BM_MakeReadOnlyWhenStored)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutReadOnly)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOutDeepCopy)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qy::bench::run(argc, argv); }
