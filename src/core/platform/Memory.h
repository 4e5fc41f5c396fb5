#pragma once
// Tuning of the memory manager, where the system's has a say.

namespace kelvora {

// Lets each thread's heap grow in steps of some megabytes (glibc): in small ones the memory
// manager spends more time changing page protections, under a lock all threads share, than
// several threads drawing pages take. What it keeps at the top of each heap stays small beside
// the surveys in hand (64 MB a thread held 450 MB on 15 cores for no gain in time). Nothing
// elsewhere. Called before work is spread over threads.
void growHeapsInLargeSteps();

}  // namespace kelvora
