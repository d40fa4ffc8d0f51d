#pragma once
// Figures --stats prints at exit: how long the main loop's tasks took, the CPU the start-up
// cost and how much memory the process holds.

#include <string>

namespace qy::phone {

// CPU seconds this process has used so far (all threads).
double processCpuSeconds();

// The report: main-loop task count, p50, p99 and max; start-up CPU; peak RSS; private memory.
std::string statsReport(double startupCpuSeconds);

}  // namespace qy::phone
