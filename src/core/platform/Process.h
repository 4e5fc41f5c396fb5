#pragma once
// The running process and others, as the system tells them.

#include <cstdint>

namespace kelvora {

// The id of this process.
std::int64_t currentProcessId();

// True when the system says no process with this id runs any more (false when it runs, or
// when the system cannot tell: a process of another user counts as running).
bool processHasEnded(std::int64_t pid);

// True when the standard error stream is a terminal (a person watches it, so progress is shown).
bool standardErrorIsTerminal();

}  // namespace kelvora
