/*
 * Counts the processors open to this process from its affinity mask, with the standard library's
 * figure as fallback, and makes the calling thread yield to others.
 */
#include "core/platform/UsableCores.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kelvora {

int usableCores() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int n = 0;
    // Clears the lowest set bit each round, so 1011 goes to 1010, 1000, 0 and n ends at 3.
    for (; process; process &= process - 1) ++n;
    return n;
  }
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void lowerThisThreadsPriority() {
#ifdef _WIN32
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
  // On Linux a thread has a nice value of its own.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  // A nice value of -1 is legal, so only errno, cleared first, tells a failure from a result.
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, thread);
  if (errno == 0) setpriority(PRIO_PROCESS, thread, std::min(now + 5, 19));
#endif
}

}  // namespace kelvora
