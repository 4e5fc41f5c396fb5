#pragma once
// Runs the batch tool as a user would and captures what it prints.

#include <string>
#include <vector>

#include "TestSupport.h"

namespace kelvora::test {

struct CliRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  long peakKb = 0;  // the most memory the run held at once
};

// Runs kelvora-cli with the arguments (no shell involved) and waits for it. With stdoutPath,
// standard output goes to that file and `out` stays empty.
CliRun runCli(const std::vector<std::string>& args, const std::string& stdoutPath = {});
// The same with another copy of the tool (one set apart from the modules built beside it).
CliRun runCliAt(const std::string& program, const std::vector<std::string>& args);

// Runs the batch tool as another user (the system's unprivileged "nobody" when the tests run
// as root, so that a folder's write protection holds for the tool), or as this user.
CliRun runCliUnprivileged(const std::vector<std::string>& args);
// True when runCliUnprivileged runs the tool as a user whom write protection binds.
bool unprivilegedRunsHold();

}  // namespace kelvora::test
