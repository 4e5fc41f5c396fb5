#pragma once
// What every command of the batch tool shares: argument reading, start-up as the program
// starts, opening a measurement file as Open does, and the exit codes.

#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"

namespace kelvora::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitWriteFailed = 1,  // an output could not be written
  kExitUsage = 2,
  kExitInput = 3,        // the input cannot be opened or was read only in part
};

// The arguments of one command: positional ones in order, and options with their values.
class Args {
 public:
  // valueOptions are the options that take a value ("-o", "--settings"); flagOptions take none.
  Args(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
       const std::vector<std::string>& flagOptions);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& positional() const { return positional_; }
  std::optional<std::string> option(const std::string& name) const;
  bool flag(const std::string& name) const;

 private:
  std::vector<std::string> positional_;
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<std::string> flags_;
  std::string error_;
};

// Where this thread's messages go: stderr, or the buffer of a MessageCapture living on this
// thread. Work done side by side collects its messages so that they can be printed in the
// order of the inputs, as a run of one input after the other prints them.
std::ostream& errOut();

// While one lives, errOut() on this thread writes into its buffer.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::ostream* previous_;
};

// Prints a usage error on stderr and returns kExitUsage.
int usageError(const std::string& message);

// Start-up as the program starts: factory defaults, then the settings file (the one given,
// or KVRSET.INI of the application folder), then an empty document. Never writes the file.
// False, with a message on stderr, when a settings file given cannot be read.
[[nodiscard]] bool startAsProgram(AppState& state, const std::optional<std::string>& settingsPath);

// Why an input file cannot be read, for a message: "cannot open F: no such file",
// "F: too large (…)" with the size limit, and so on.
std::string unreadableInput(const std::string& path);

// Opens a measurement file as Open does: clearRecordForLoad, readMeasurementFile, recountRows.
MeasurementRead openAsProgram(AppState& state, const std::string& path);

// True when the read took the whole file.
inline bool readWhole(const MeasurementRead& r) { return r.stop == ReadStop::None && r.complete; }

// For a command that prints what it read: a message on stderr when the file could not be
// opened at all (the command still prints the empty record it holds then).
void reportUnopened(const MeasurementRead& read, const std::string& path);

// For a command that writes files: false, with a message on stderr, unless the whole file
// was read (a part read writes nothing).
bool wholeForWriting(const MeasurementRead& read, const std::string& path);

// Writes a short text to stdout as it is.
void printOut(const std::string& text);

}  // namespace kelvora::cli
