#include "core/platform/OsVersion.h"

#include <string>

#include "core/text/NumberText.h"

namespace kelvora {

bool modernOSFromVersionWord(std::uint32_t versionWord) {
  const unsigned major = versionWord & 0xFFu;
  const unsigned minor = (versionWord >> 8) & 0xFFu;
  const std::string text = std::to_string(major) + "." + std::to_string(minor);
  return leadingNumber(text) >= 5.0;
}

std::uint32_t systemVersionWord() {
  // Windows 10 and later report 10.0 to programs that declare support for them; a Linux
  // desktop is a current system too.
  return 10u | (0u << 8);
}

}  // namespace kelvora
