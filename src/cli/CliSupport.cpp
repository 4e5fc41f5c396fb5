#include "cli/CliSupport.h"

#include <algorithm>
#include <iostream>

#include "core/platform/ExecutablePath.h"
#include "core/record/SettingsFile.h"
#include "core/text/FileIO.h"

namespace kelvora::cli {

Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
           const std::vector<std::string>& flagOptions) {
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.size() > 1 && a[0] == '-') {
      std::string name = a;
      std::optional<std::string> inlineValue;
      if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
        name = a.substr(0, eq);
        inlineValue = a.substr(eq + 1);
      }
      if (has(valueOptions, name)) {
        if (inlineValue) {
          options_.emplace_back(name, *inlineValue);
        } else if (i + 1 < argv.size()) {
          options_.emplace_back(name, argv[++i]);
        } else {
          error_ = "option " + name + " needs a value";
          return;
        }
      } else if (has(flagOptions, name) && !inlineValue) {
        flags_.push_back(name);
      } else {
        error_ = "unknown option " + a;
        return;
      }
    } else {
      positional_.push_back(a);
    }
  }
}

std::optional<std::string> Args::option(const std::string& name) const {
  for (auto it = options_.rbegin(); it != options_.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

bool Args::flag(const std::string& name) const { return std::find(flags_.begin(), flags_.end(), name) != flags_.end(); }

int usageError(const std::string& message) {
  std::cerr << "kelvora-cli: " << message << "\n(see kelvora-cli --help)\n";
  return kExitUsage;
}

void startAsProgram(AppState& state, const std::optional<std::string>& settingsPath) {
  state.appFolder = chooseAppFolder(executableFolder());
  std::string path;
  if (settingsPath) {
    path = *settingsPath;
  } else if (!state.appFolder.empty()) {
    path = findFileAnyCase(state.appFolder, kSettingsFileName);
  }
  startUp(state, path);
}

MeasurementRead openAsProgram(AppState& state, const std::string& path) {
  state.record.clearRecordForLoad();
  MeasurementRead r = readMeasurementFile(path, state.record);
  state.record.recountRows();
  state.currentPath = path;
  return r;
}

bool openedForPrinting(const MeasurementRead& read, const std::string& path) {
  if (read.stop != ReadStop::CannotOpen) return true;
  std::cerr << "kelvora-cli: cannot open " << path << "\n";
  return false;
}

bool wholeForWriting(const MeasurementRead& read, const std::string& path) {
  if (readWhole(read)) return true;
  std::cerr << "kelvora-cli: " << path
            << (read.stop == ReadStop::CannotOpen ? ": cannot open" : ": read only in part; nothing written") << "\n";
  return false;
}

void printOut(const std::string& text) {
  std::cout << text;
  std::cout.flush();
}

}  // namespace kelvora::cli
