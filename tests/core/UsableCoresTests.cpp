// The processors the process may use, as the threads of a batch run are counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/platform/UsableCores.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace kelvora {
namespace {

TEST(UsableCores, FollowTheAffinityMask) {
  const int all = usableCores();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
#ifdef __linux__
  // As `taskset -c N` starts a program: one processor, then two where there are two.
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
    if (CPU_ISSET(c, &before)) cpus.push_back(c);
  for (std::size_t n = 1; n <= cpus.size(); ++n) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t k = 0; k < n; ++k) CPU_SET(cpus[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(usableCores(), static_cast<int>(n));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usableCores(), all);
#endif
}

}  // namespace
}  // namespace kelvora
