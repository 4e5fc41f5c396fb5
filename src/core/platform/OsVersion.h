#pragma once
// The operating-system version as the program's start-up reads it.

#include <cstdint>

namespace kelvora {

// True when the version packed as the system's version word (low byte major, next byte
// minor), read as the decimal number "major.minor", is 5 or more: 4.10 is 4.1 (false),
// 5.0 and 6.1 are true.
bool modernOSFromVersionWord(std::uint32_t versionWord);

// The version word of the running system. On systems without such a word (Linux) it names
// a current system, so modernOS is true there.
std::uint32_t systemVersionWord();

}  // namespace kelvora
