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
};

// Runs kelvora-cli with the arguments (no shell involved) and waits for it.
CliRun runCli(const std::vector<std::string>& args);

}  // namespace kelvora::test
