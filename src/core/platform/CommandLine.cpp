/*
 * Gives the program its arguments as UTF-8 strings without the program name, and on Windows stops
 * the output streams from translating what is written to them.
 */
#include "core/platform/CommandLine.h"

#include <filesystem>

#include "core/platform/PathText.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#endif

namespace kelvora {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc, (void)argv;
  std::vector<std::string> out;
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return out;
  for (int k = 1; k < n; ++k) out.push_back(fromPath(std::filesystem::path(wide[k])));
  LocalFree(wide);
  return out;
#else
  // With argc 0 both ends of the range are argv, so the result is empty instead of a range running
  // backwards.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

void useStandardStreamsAsBytes() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace kelvora
