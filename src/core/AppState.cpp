#include "core/AppState.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/platform/OsVersion.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kelvora {

StartUpResult startUp(AppState& state, const std::string& settingsPath) {
  StartUpResult result;
  state.modernOS = modernOSFromVersionWord(systemVersionWord());
  state.settings.setFactoryDefaults();
  state.record.applyStartupDefaults();
  if (!settingsPath.empty() && fileExists(settingsPath)) {
    const SettingsRead r = readSettings(settingsPath, state.settings, state.record);
    result.settingsFound = r.opened;
    result.settingsClean = r.clean;
    result.printerKeys = r.printerKeys;
  }
  state.record.scaleText = "1/" + format(state.record.scaleDenominator, "0");
  state.record.resetForNew(state.settings.startupChartName);
  state.currentPath.clear();
  return result;
}

std::string chooseAppFolder(const std::string& executableFolder) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  return executableFolder;
#else
  if (!executableFolder.empty() && ::access(executableFolder.c_str(), W_OK) == 0) return executableFolder;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return executableFolder;
  }
  const std::string folder = base + "/kelvora";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
#endif
}

}  // namespace kelvora
