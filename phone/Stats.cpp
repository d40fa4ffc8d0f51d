#include "phone/Stats.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/RunLoop.h"

namespace qy::phone {

namespace {

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = size_t(p * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

// Private (clean + dirty) memory in kB, from the kernel's per-process summary.
long privateKilobytes() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    long total = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            total += std::atol(line.c_str() + line.find(':') + 1);
    }
    return total;
}

}  // namespace

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::string statsReport(double startupCpuSeconds) {
    std::vector<double> tasks = platform::RunLoop::main().taskDurations();
    std::sort(tasks.begin(), tasks.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "stats: main-loop tasks %zu, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n"
                  "stats: start-up CPU to the home screen ready %.1f ms (from main)\n"
                  "stats: peak RSS %.1f MB, private memory %.1f MB (%ld kB)\n",
                  tasks.size(), percentile(tasks, 0.5) * 1e3, percentile(tasks, 0.99) * 1e3,
                  tasks.empty() ? 0.0 : tasks.back() * 1e3, startupCpuSeconds * 1e3, double(usage.ru_maxrss) / 1024.0,
                  double(privateKilobytes()) / 1024.0, privateKilobytes());
    return buf;
}

}  // namespace qy::phone
