#pragma once
// Tuning of the memory manager, where the system's has a say.

namespace kelvora {

// Lets each thread's heap grow in large steps (glibc): in small ones the memory manager spends
// more time changing page protections, under a lock all threads share, than several threads
// drawing pages take. Nothing elsewhere. Called before work is spread over threads.
void growHeapsInLargeSteps();

}  // namespace kelvora
