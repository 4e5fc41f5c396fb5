#pragma once
// How many processors this process may run on: the threads worth starting for work that
// spreads over cores.

namespace kelvora {

// The processors in the process's affinity mask (sched_getaffinity on Linux,
// GetProcessAffinityMask on Windows): 1 under `taskset -c 0`, however many the machine has.
// At least 1; the machine's count when the mask cannot be read.
int usableCores();

}  // namespace kelvora
