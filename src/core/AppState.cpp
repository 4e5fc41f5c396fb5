/*
 * Brings an application state to that of a fresh, unnamed document and decides which folder the
 * program keeps its own files in. Start-up layers its values, later steps overriding or using
 * earlier ones, while the folder choice falls back from one candidate to the next according to the
 * build's policy.
 */
#include "core/AppState.h"

#include <filesystem>
#include <system_error>

#include "core/platform/OsVersion.h"
#include "core/platform/PathText.h"
#include "core/platform/UserFolders.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"
#include "core/text/NumberText.h"


namespace kelvora {

StartUpResult startUp(AppState& state, const std::string& settingsPath) {
  StartUpResult result;
  state.modernOS = modernOSFromVersionWord(systemVersionWord());
  state.settings.setFactoryDefaults();
  state.record.applyStartupDefaults();
  // The file is read over the factory defaults set above. Without a file, the result keeps its
  // initial values: not found, yet clean.
  if (!settingsPath.empty() && fileExists(settingsPath)) {
    const SettingsRead r = readSettings(settingsPath, state.settings, state.record);
    result.settingsFound = r.opened;
    result.settingsClean = r.clean;
    result.printerKeys = r.printerKeys;
  }
  // Built after the read so that it follows a remembered scale: a denominator of 200 gives
  // "1/200".
  state.record.scaleText = "1/" + format(state.record.scaleDenominator, "0");
  // Has to follow the read as well, since the chart name may come from the settings file.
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
  const std::string folder = perUserSettingsFolder();
  if (folder.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(toPath(folder), ec);
  return folder;
}

std::string chooseAppFolder(const std::string& executableFolder, AppFolderPolicy policy) {
  // The writability test runs only under BesideProgram; PerUser goes straight on to the per-user
  // folder.
  if (policy == AppFolderPolicy::BesideProgram && folderIsWritable(executableFolder)) return executableFolder;
  const std::string folder = perUserAppFolder();
  if (!folder.empty()) return folder;
  // No per-user folder: an installed program then keeps no files rather than write beside itself.
  return policy == AppFolderPolicy::PerUser ? std::string() : executableFolder;
}

}  // namespace kelvora
