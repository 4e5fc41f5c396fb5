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

AppFolderPolicy builtAppFolderPolicy() {
#ifdef KELVORA_INSTALLED_BUILD
  return AppFolderPolicy::PerUser;
#else
  return AppFolderPolicy::BesideProgram;
#endif
}

std::string perUserAppFolder() {
#ifdef _WIN32
  return {};
#else
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  const std::string folder = base + "/kelvora";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
#endif
}

std::string chooseAppFolder(const std::string& executableFolder, AppFolderPolicy policy) {
#ifdef _WIN32
  (void)policy;
  return executableFolder;
#else
  if (policy == AppFolderPolicy::BesideProgram && !executableFolder.empty() &&
      ::access(executableFolder.c_str(), W_OK) == 0)
    return executableFolder;
  const std::string folder = perUserAppFolder();
  if (!folder.empty()) return folder;
  // No per-user folder: an installed program then keeps no files rather than write beside itself.
  return policy == AppFolderPolicy::PerUser ? std::string() : executableFolder;
#endif
}

}  // namespace kelvora
