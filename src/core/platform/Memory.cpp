#include "core/platform/Memory.h"

#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kelvora {

namespace {
// glibc's own threshold, from which a block gets a mapping of its own (it stays there once set:
// the top pad fixes it).
constexpr int kMappedBlockBytes = 128 << 10;
}  // namespace

void growHeapsInLargeSteps() {
#ifdef __GLIBC__
  static const bool padded = mallopt(M_TOP_PAD, 4 << 20) == 1;
  (void)padded;
#endif
}

ThreadHeapGrowth::ThreadHeapGrowth() {
#ifdef __GLIBC__
  // The highest threshold glibc takes: half of one heap's span.
  (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

ThreadHeapGrowth::~ThreadHeapGrowth() {
#ifdef __GLIBC__
  (void)mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
#endif
}

void ThreadHeapGrowth::growThisThreadsHeap(std::size_t bytes) {
#ifdef __GLIBC__
  // The block comes from the thread's heap, which grows to hold it; freed at once, it leaves
  // the heap's protections changed for all of it and its pages given back untouched.
  void* block = std::malloc(std::min(bytes, kMostBytes));
#ifdef __GNUC__
  asm volatile("" : : "r"(block) : "memory");  // kept: the compiler may drop an unused block
#endif
  std::free(block);
#else
  (void)bytes;
#endif
}

}  // namespace kelvora
