/*
 * Gives the commands their common ground: reading arguments, starting up, opening a survey and
 * wording what went wrong. A command first builds an Args and tests ok(), then calls
 * startAsProgram and openAsProgram on one AppState, in that order. A command that writes files
 * asks wholeForWriting before it writes. Messages go through errOut(), whose target is a pointer
 * kept per thread, so that work done side by side can hold its messages back in a MessageCapture.
 */
#include "cli/CliSupport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <iostream>

#include "core/platform/ExecutablePath.h"
#include "core/platform/PathText.h"
#include "core/record/SettingsFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/FileIO.h"

namespace kelvora::cli {

// Stops at the first fault and leaves the arguments after it unread, so the other members mean
// something only once ok() is true.
Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
           const std::vector<std::string>& flagOptions) {
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // A lone "-" is too short to be an option and counts as positional. Any longer argument with a
    // leading dash must be a known option, so a file called -a.KVX has to be given as ./-a.KVX.
    if (a.size() > 1 && a[0] == '-') {
      std::string name = a;
      std::optional<std::string> inlineValue;
      // Only names with two dashes split at "=", and at the first one: --output=a=b gives the
      // value a=b. -o=x stays whole and is refused as unknown.
      if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
        name = a.substr(0, eq);
        inlineValue = a.substr(eq + 1);
      }
      if (has(valueOptions, name)) {
        // The next argument is taken as the value whatever it looks like, even with a leading
        // dash, and ++i keeps it from being read again as an argument of its own.
        if (!inlineValue && i + 1 < argv.size()) inlineValue = argv[++i];
        // An empty value names no file, paper or number.
        if (!inlineValue || inlineValue->empty()) {
          error_ = "option " + name + " needs a value";
          return;
        }
        options_.emplace_back(name, *inlineValue);
      } else if (has(flagOptions, name) && !inlineValue) {
        // A flag written with a value, such as --landscape=1, does not get here and is reported as
        // an unknown option.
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
  // Searched from the back, so the last of several wins: --dpi 300 --dpi 600 gives 600. Names are
  // compared as typed, so -o and --output are separate entries and callers ask for both.
  for (auto it = options_.rbegin(); it != options_.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

bool Args::flag(const std::string& name) const { return std::find(flags_.begin(), flags_.end(), name) != flags_.end(); }

namespace {
// Null means stderr. Being per thread, a capture on one thread leaves the messages of the others
// alone.
thread_local std::ostream* messages = nullptr;
}  // namespace

std::ostream& errOut() { return messages ? *messages : std::cerr; }

// Remembers the target it replaces, so captures can nest. They must end in reverse order and on
// the thread that made them, because the pointer leads into this object's own buffer.
MessageCapture::MessageCapture() : previous_(messages) { messages = &buffer_; }
MessageCapture::~MessageCapture() { messages = previous_; }

int usageError(const std::string& message) {
  errOut() << "kelvora-cli: " << message << "\n(see kelvora-cli --help)\n";
  return kExitUsage;
}

bool startAsProgram(AppState& state, const std::optional<std::string>& settingsPath) {
  state.appFolder = chooseAppFolder(executableFolder());
  std::string path;
  if (settingsPath) {
    path = *settingsPath;
  } else if (!state.appFolder.empty()) {
    // The application folder is searched only when the user named no settings file. With neither,
    // path stays empty and start-up is called with that.
    path = findFileAnyCase(state.appFolder, kSettingsFileName);
  }
  const StartUpResult r = startUp(state, path);
  // The application folder's file is optional; one the user names is an input like any other.
  if (settingsPath && !r.settingsFound) {
    errOut() << "kelvora-cli: --settings: " << unreadableInput(*settingsPath) << "\n";
    return false;
  }
  return true;
}

// Called after a read has failed: it looks at the path again to find a reason. The tests run from
// missing, to folder, to special file, to size, so the file is opened only once it is known to be
// a regular one.
std::string unreadableInput(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = toPath(path);
  const fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) return "cannot open " + path + ": no such file";
  if (fs::is_directory(st)) return "cannot open " + path + ": a folder, not a file";
  // A named pipe or device is not read (opening a pipe nobody writes to would wait forever).
  if (!fs::is_regular_file(st)) return "cannot open " + path + ": not a regular file";
  // On failure file_size returns the largest possible value, which would pass for too large; the
  // test of ec rules that out. Shifting right by 20 turns bytes into MiB.
  if (fs::is_regular_file(st) && fs::file_size(p, ec) > kMaxInputFileBytes && !ec)
    return path + ": too large (an input file may hold at most " + std::to_string(kMaxInputFileBytes >> 20) +
           " MiB, " + std::to_string(kMaxInputFileBytes) + " bytes)";
  std::ifstream in(p, std::ios::binary);
  if (!in) return "cannot open " + path + ": " + std::generic_category().message(errno);
  return "cannot open " + path;
}

// The record is emptied before the read so that nothing of an earlier document remains, and the
// rows are counted after it, when they are there. The path is stored even when the read failed.
MeasurementRead openAsProgram(AppState& state, const std::string& path) {
  state.record.clearRecordForLoad();
  MeasurementRead r = readMeasurementFile(path, state.record);
  state.record.recountRows();
  state.currentPath = path;
  return r;
}

void reportUnopened(const MeasurementRead& read, const std::string& path) {
  if (read.stop == ReadStop::CannotOpen) errOut() << "kelvora-cli: " << unreadableInput(path) << "\n";
}

bool wholeForWriting(const MeasurementRead& read, const std::string& path) {
  if (readWhole(read)) return true;
  if (read.stop == ReadStop::CannotOpen) {
    errOut() << "kelvora-cli: " << unreadableInput(path) << "; nothing written\n";
  } else {
    // Any other stop, or a read that ended without being complete, lands here.
    errOut() << "kelvora-cli: " << path << ": read only in part; nothing written\n";
  }
  return false;
}

void printOut(const std::string& text) {
  // Flushed at once, so the text is out before any message written to stderr later.
  std::cout << text;
  std::cout.flush();
}

}  // namespace kelvora::cli
