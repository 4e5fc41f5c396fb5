#pragma once
// Tuning of the memory manager, where the system's has a say (glibc); nothing elsewhere.

#include <cstddef>

namespace kelvora {

// Lets the main thread's heap grow in steps of 4 MB (glibc's top pad), and lets every heap keep
// 4 MB of free room at its top when it shrinks. glibc pads only the main heap's growth: the
// heaps of other threads grow by what each allocation lacks, a page at a time, each step a
// change of page protections under a lock that every thread's page faults wait for (see
// ThreadHeapGrowth). More pad only holds memory: 64 MB held 450 MB for 1000 surveys on 15
// cores, 16 MB 254 MB, 4 MB 218 MB, in the same time. Called before work is spread over threads.
void growHeapsInLargeSteps();

// While one lives, growThisThreadsHeap makes a thread's heap ready for `bytes` in one step:
// one change of page protections instead of one for every page the thread's work later adds.
// The room is only readied, not touched, so it holds no memory until it is used, and what the
// heap frees at its top goes back to the system as before. Made on the thread that starts the
// workers, before they start; the workers grow their heaps first thing and wait until it is
// gone before they allocate anything else (meanwhile a large block would come from the heap
// instead of a mapping of its own).
class ThreadHeapGrowth {
 public:
  ThreadHeapGrowth();
  ~ThreadHeapGrowth();
  ThreadHeapGrowth(const ThreadHeapGrowth&) = delete;
  ThreadHeapGrowth& operator=(const ThreadHeapGrowth&) = delete;

  // The most a heap is grown by (a thread's first heap spans 64 MB).
  static constexpr std::size_t kMostBytes = 24u << 20;
  static void growThisThreadsHeap(std::size_t bytes);
};

}  // namespace kelvora
