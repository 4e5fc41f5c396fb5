#pragma once
// UTF-8 texts <-> file system paths. On Windows a path is UTF-16 and every file is opened by
// its wide name; on Linux the bytes are the name.

#include <filesystem>
#include <string>

namespace kelvora {

inline std::filesystem::path toPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string fromPath(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace kelvora
