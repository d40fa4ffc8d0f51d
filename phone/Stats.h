#pragma once
// Figures --stats prints at exit: how long the main loop's tasks took, the CPU the start-up
// cost and how much memory the process holds.

#include <string>

namespace qy::phone {

// CPU seconds this process has used so far (all threads), and the calling thread alone.
double processCpuSeconds();
double threadCpuSeconds();

struct StartupCpu {
    double mainThread = 0;  // seconds, the main thread from main() to the home screen ready
    double process = 0;     // the same span, every thread of the process
    bool homeReady = false; // false: the run ended before the home screen stood
};

// The report: main-loop task count, p50, p99 and max; start-up CPU; the program's own peak RSS
// (not that of the process that started it); the memory only this process holds: dirty
// (written) pages — its footprint, which the system can only get back by ending it — and clean
// file pages (program and library code, fonts) no other process happened to map, which the
// system can drop and read again; the heap's bytes in use.
std::string statsReport(const StartupCpu& startup);

}  // namespace qy::phone
