#include "phone/Stats.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/RunLoop.h"

namespace qy::phone {

namespace {


// One field, in kB, of a file of the kernel's about this process: its memory summary
// (smaps_rollup) or its status (0 when it has none).
long procKilobytes(const char* file, const char* field) {
    std::ifstream in(std::string("/proc/self/") + file);
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    }
    return 0;
}

}  // namespace

namespace {
double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
}  // namespace

double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

std::string statsReport(const StartupCpu& startup) {

    const platform::TaskTimes& tasks = platform::RunLoop::main().taskTimes();
    // The program's own high-water mark, which starts anew at exec. (getrusage's ru_maxrss
    // carries over that of the process that started it: launched from a large one, it told
    // that one's size.)
    const long peak = procKilobytes("status", "VmHWM");
    const long dirty = procKilobytes("smaps_rollup", "Private_Dirty") + procKilobytes("smaps_rollup", "Swap");
    const long clean = procKilobytes("smaps_rollup", "Private_Clean");
    char buf[768];
    int at = std::snprintf(buf, sizeof buf, "stats: main-loop tasks %zu, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                           tasks.count(), tasks.percentile(0.5) * 1e3, tasks.percentile(0.99) * 1e3,
                           tasks.max() * 1e3);
    if (startup.homeReady)
        at += std::snprintf(buf + at, sizeof buf - size_t(at),
                            "stats: start-up CPU from main to the home screen ready %.1f ms on the main thread, "
                            "%.1f ms in all threads\n",
                            startup.mainThread * 1e3, startup.process * 1e3);
    else
        at += std::snprintf(buf + at, sizeof buf - size_t(at), "stats: start-up CPU: the home screen never stood\n");
    at += std::snprintf(buf + at, sizeof buf - size_t(at),
                  "stats: peak RSS %.1f MB, private dirty memory %.1f MB (%ld kB), private clean file pages %.1f MB\n",
                  double(peak) / 1024.0, double(dirty) / 1024.0, dirty, double(clean) / 1024.0);
    // What the heap holds in use, whatever malloc keeps of freed pages: a growth in it is the
    // program's own, not the allocator's. (0 under a sanitizer, whose allocator is its own.)
    const struct mallinfo2 heap = mallinfo2();
    at += std::snprintf(buf + at, sizeof buf - size_t(at), "stats: heap in use %zu kB\n",
                        (heap.uordblks + heap.hblkhd) / 1024);
    std::string out = buf;
    for (const auto& slow : platform::RunLoop::main().slowestTasks()) {
        std::snprintf(buf, sizeof buf, "stats: slow task %.3f ms: ", slow.seconds * 1e3);
        out += buf + slow.what + "\n";
    }
    return out;
}

}  // namespace qy::phone
