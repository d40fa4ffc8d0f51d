#pragma once
// What every benchmark program here prints after Google Benchmark's table, and how it ends:
// for each benchmark, the median of the runs it made (real time per iteration, or the time the
// benchmark measured itself), what it measures, and its goal when it has one. The program
// exits 1 when it ran nothing (a filter that matches no benchmark), when a run failed, when a
// figure misses its goal, or when a goal's benchmark did not run although no filter left it
// out (a renamed benchmark). Five repetitions unless the command line asks otherwise, so the
// median has runs to choose from.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qy::bench {

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Goal {
    std::string benchmark;  // its name and arguments, e.g. "BM_Layout" or "BM_HandOut/1000"
    std::string what;       // what it measures, in words
    double limitMs = 0;     // its median stays under this; 0: a figure without a goal
};

// Collects every run (not the aggregates) by benchmark name and arguments, whatever the
// decorations (min time, real time) and however many rounds registered the same benchmark.
class Figures : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = nameOf(run);
            if (run.error_occurred) {
                m_errors.push_back(name + ": " + run.error_message);
                continue;
            }
            m_ms[name].push_back(run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit));
            if (!m_units.count(name)) {
                m_units[name] = run.time_unit;
                m_order.push_back(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of a benchmark's runs in milliseconds; none when it made no run.
    std::optional<double> medianMs(const std::string& name) const {
        auto it = m_ms.find(name);
        if (it == m_ms.end() || it->second.empty()) return std::nullopt;
        return median(it->second);
    }
    size_t runsOf(const std::string& name) const {
        auto it = m_ms.find(name);
        return it == m_ms.end() ? 0 : it->second.size();
    }
    const std::vector<std::string>& names() const { return m_order; }
    const std::vector<std::string>& errors() const { return m_errors; }

    // "3.512 ms" or "45.2 us", in the benchmark's own unit.
    std::string format(const std::string& name, double ms) const {
        auto it = m_units.find(name);
        const benchmark::TimeUnit unit = it == m_units.end() ? benchmark::kMillisecond : it->second;
        char text[64];
        switch (unit) {
            case benchmark::kNanosecond: std::snprintf(text, sizeof text, "%.0f ns", ms * 1e6); break;
            case benchmark::kMicrosecond: std::snprintf(text, sizeof text, "%.1f us", ms * 1e3); break;
            case benchmark::kSecond: std::snprintf(text, sizeof text, "%.3f s", ms / 1e3); break;
            default: std::snprintf(text, sizeof text, "%.3f ms", ms); break;
        }
        return text;
    }

private:
    static std::string nameOf(const Run& run) {
        const auto& n = run.run_name;
        return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
    }

    std::map<std::string, std::vector<double>> m_ms;
    std::map<std::string, benchmark::TimeUnit> m_units;
    std::vector<std::string> m_order;
    std::vector<std::string> m_errors;
};

// Prints one figure against its goal ("... ok" or "... MISSED"); true when it meets it.
inline bool tell(const std::string& what, const std::string& shown, double value, double limit,
                 const std::string& limitShown) {
    const bool ok = value <= limit;
    std::printf("%s: %s (goal <= %s) %s\n", what.c_str(), shown.c_str(), limitShown.c_str(), ok ? "ok" : "MISSED");
    return ok;
}

// The whole of a benchmark program's main: runs what the command line selects, prints the
// figures and returns the exit status. `more` prints figures made of several medians (a
// ratio) and returns false when one misses its goal; it is called only when something ran.
inline int run(int argc, char** argv, const std::vector<Goal>& goals = {},
               const std::function<bool(const Figures&)>& more = {}, int repetitions = 5) {
    bool filtered = false, repeated = false;
    for (int i = 1; i < argc; ++i) {
        filtered |= std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        repeated |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    std::vector<char*> args(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    if (!repeated && repetitions > 1) args.insert(args.begin() + 1, repeat.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    Figures figures;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();

    std::printf("\n");
    bool ok = true;
    for (const auto& error : figures.errors()) {
        std::printf("failed: %s\n", error.c_str());
        ok = false;
    }
    if (figures.names().empty()) {
        std::printf("no benchmark ran%s\n", filtered ? " (the filter matches none)" : "");
        return 1;
    }
    for (const auto& name : figures.names()) {
        const double median = *figures.medianMs(name);
        auto goal = std::find_if(goals.begin(), goals.end(), [&](const Goal& g) { return g.benchmark == name; });
        const std::string what = goal != goals.end() && !goal->what.empty() ? goal->what + " (" + name + ")" : name;
        const std::string shown = "median " + figures.format(name, median) + " of " +
                                  std::to_string(figures.runsOf(name)) + " runs";
        if (goal != goals.end() && goal->limitMs > 0)
            ok &= tell(what, shown, median, goal->limitMs, figures.format(name, goal->limitMs));
        else
            std::printf("%s: %s\n", what.c_str(), shown.c_str());
    }
    for (const auto& goal : goals) {
        if (figures.runsOf(goal.benchmark)) continue;
        std::printf("%s (%s): not run%s\n", goal.what.c_str(), goal.benchmark.c_str(),
                    filtered ? "" : ", though no filter left it out: no such benchmark");
        ok &= filtered;
    }
    if (more) ok &= more(figures);
    return ok ? 0 : 1;
}

}  // namespace qy::bench
