// The stand-in under a crowd: 200 and 2,000 clients open their connections at once, each sends
// one request and keeps its connection until every one is answered. The stand-in runs as the
// program embeds it (eight workers, no request record). Figure, as the median of the runs: the
// time until the last reply is whole (goal 2 s); a run in which any request goes unanswered
// within 30 s fails. Pin it to two cores: `taskset -c 4,5 bench_standin_crowd`.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/Figures.h"
#include "standin/StandinServer.h"
#include "tests/standin/Crowd.h"

namespace {

void BM_StandinCrowd(benchmark::State& state) {
    const size_t wanted = size_t(state.range(0));
    const size_t count = qy::standin::test::crowdThatFits(wanted);
    if (count < wanted) {
        state.SkipWithError("too few file descriptors for the crowd");
        return;
    }
    qy::standin::StandinServer server;
    server.setWorkerCount(8);
    server.setRecordLimit(0);
    if (!server.start()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    const std::string form = "stationName=%E7%81%AB%E8%BD%A6%E7%AB%99&cityCode=0851";
    const std::string request = "POST /KovaltWebService/bus/getStations HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                                "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
    size_t unanswered = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto answers = qy::standin::test::fireCrowd(server.port(), count, request, 30);
        unanswered += size_t(std::count_if(answers.begin(), answers.end(), [](const auto& a) { return a.status != 200; }));
        double last = 0;
        for (const auto& a : answers) last = std::max(last, a.seconds);
        slowest = std::max(slowest, last);
        state.SetIterationTime(last);
    }
    state.counters["unanswered"] = double(unanswered);
    state.counters["slowest_s"] = slowest;
    server.stop();
    if (unanswered) state.SkipWithError((std::to_string(unanswered) + " requests unanswered in 30 s").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    for (int crowd : {200, 2000})
        benchmark::RegisterBenchmark("BM_StandinCrowd", BM_StandinCrowd)
            ->Arg(crowd)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return qy::bench::run(argc, argv,
                          {{"BM_StandinCrowd/200", "the last of 200 simultaneous requests answered", 2000},
                           {"BM_StandinCrowd/2000", "the last of 2,000 simultaneous requests answered", 2000}});
}
