#pragma once
// How many processors this process may run on: the threads worth starting for work that
// spreads over cores, and a lower priority for such workers.

namespace kelvora {

// The processors in the process's affinity mask (sched_getaffinity on Linux,
// GetProcessAffinityMask on Windows): 1 under `taskset -c 0`, however many the machine has.
// At least 1; the machine's count when the mask cannot be read.
int usableCores();

// Lowers the calling thread's scheduling priority a little, for work done in the background
// of a thread that must not wait for the processor (the one that names a delivery's files, so
// that the moment between the two names of a pair stays short). Nothing where it cannot.
void lowerThisThreadsPriority();

}  // namespace kelvora
