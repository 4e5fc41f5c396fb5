/*
 * Asks the system where the running executable lies, keeps the parent folder, and reaches the data
 * folder from there by a path fixed at build time. An empty string from the first step is passed
 * on by the second.
 */
#include "core/platform/ExecutablePath.h"

#include <filesystem>
#include <system_error>

#include "core/platform/PathText.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelvora {

std::string executableFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
#ifdef _WIN32
  wchar_t buf[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  // A path too long for the buffer is cut and reported as n equal to the buffer's size, so that
  // value counts as failure.
  if (n == 0 || n >= std::size(buf)) return {};
  const fs::path exe(std::wstring(buf, n));
#else
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
#endif
  const std::u8string s = exe.parent_path().u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string installedDataFolder() {
#ifndef KELVORA_DATA_FROM_BIN
#define KELVORA_DATA_FROM_BIN "../share/kelvora"
#endif
  const std::string exe = executableFolder();
  if (exe.empty()) return {};
  // Worked out on the text alone, without the disk: /opt/k/bin with ../share/kelvora gives
  // /opt/k/share/kelvora.
  std::string folder = fromPath((toPath(exe) / toPath(KELVORA_DATA_FROM_BIN)).lexically_normal());
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

}  // namespace kelvora
