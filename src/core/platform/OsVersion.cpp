#include "core/platform/OsVersion.h"

namespace kelvora {

bool modernOSFromVersionWord(std::uint32_t versionWord) {
  // "major.minor" read as a decimal number is 5 or more exactly when major is: the minor
  // part (0..255) only adds digits after the point.
  const unsigned major = versionWord & 0xFFu;
  return major >= 5;
}

std::uint32_t systemVersionWord() {
  // Windows 10 and later report 10.0 to programs that declare support for them; a Linux
  // desktop is a current system too.
  return 10u | (0u << 8);
}

}  // namespace kelvora
