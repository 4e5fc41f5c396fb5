#pragma once
// Tuning of the memory manager, where the system's has a say.

namespace kelvora {

// Lets each thread's heap grow in steps of 4 MB (glibc): in steps of a page the memory manager
// spends more time changing page protections, under a lock all threads share, than several
// threads drawing pages take. It is also what a heap keeps when it shrinks, so more only holds
// memory: 64 MB held 450 MB for 1000 surveys on 15 cores, 16 MB 254 MB, 4 MB 218 MB, in the
// same time. Nothing elsewhere. Called before work is spread over threads.
void growHeapsInLargeSteps();

}  // namespace kelvora
