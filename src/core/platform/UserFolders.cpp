/*
 * Answers questions about folders and environment variables through two sets of the same
 * functions, one chosen at compile time: Windows asks the system in wide characters and converts
 * the answers with fromPath, elsewhere the environment and access are asked. A missing answer
 * comes back as an empty string, not as an error, so a caller has to test for it before building a
 * path on it.
 */
#include "core/platform/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/platform/PathText.h"
#include "core/platform/Process.h"

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <unistd.h>
#endif

namespace kelvora {

#ifdef _WIN32

std::string perUserSettingsFolder() {
  wchar_t* folder = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK && folder && *folder)
    out = fromPath(std::filesystem::path(folder) / L"Kelvora");
  // The shell allocates this string and the caller frees it even after a failed call; null is
  // accepted here.
  CoTaskMemFree(folder);
  return out;
}

std::string systemFontFolder() {
  wchar_t* folder = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(FOLDERID_Fonts, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK && folder && *folder)
    out = fromPath(std::filesystem::path(folder));
  CoTaskMemFree(folder);
  return out;
}

std::string environmentValue(const char* name) {
  const std::wstring wide = toPath(name).wstring();
  const wchar_t* value = _wgetenv(wide.c_str());
  return value && *value ? fromPath(std::filesystem::path(value)) : std::string();
}

bool folderIsWritable(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path p = toPath(folder);
  if (folder.empty() || !std::filesystem::is_directory(p, ec)) return false;
  // Together with the process id, the atomic count gives probes running at once in several threads
  // or processes different names.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path probe =
      p / toPath(".kvwrite" + std::to_string(currentProcessId()) + "_" + std::to_string(counter++));
  // CREATE_NEW refuses a name already present, so no existing file is touched, and closing the
  // handle deletes the probe.
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

#else

std::string perUserSettingsFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/kelvora";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/kelvora";
  return {};
}

std::string systemFontFolder() { return {}; }

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool folderIsWritable(const std::string& folder) {
  std::error_code ec;
  // The folder test is needed because access would also accept a writable plain file.
  return !folder.empty() && std::filesystem::is_directory(toPath(folder), ec) && ::access(folder.c_str(), W_OK) == 0;
}

#endif

}  // namespace kelvora
