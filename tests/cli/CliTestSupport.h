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

}  // namespace kelvora::test
