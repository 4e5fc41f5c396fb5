// kelvora-cli: the batch tool. Opens files as the program does and prints, converts or draws.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/PagePainterLoader.h"
#include "core/platform/CommandLine.h"

namespace {

void printHelp() {
  std::cout << "kelvora-cli — Kelvora batch tool (地下水検層 groundwater-flow-layer logging)\n\n"
               "usage: kelvora-cli COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& c : kelvora::cli::commands()) std::cout << "  " << c.synopsis << "\n";
  std::cout << "\n  --help       this text\n  --version    the program version\n\n"
               "exit codes: 0 done, 1 an output could not be written, 2 usage error,\n"
               "            3 an input (the file, --settings, --exchange) cannot be opened, is over\n"
               "            the 64 MiB limit or was read only in part (package: a survey was skipped)\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The JSON of a big record goes out through the stream buffer, not line by line.
  std::ios::sync_with_stdio(false);
  kelvora::useStandardStreamsAsBytes();
  kelvora::cli::installPagePainter();
  const std::vector<std::string> args = kelvora::commandLineArguments(argc, argv);
  if (args.empty()) return kelvora::cli::usageError("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printHelp();
    return kelvora::cli::kExitOk;
  }
  if (args[0] == "--version") {
    std::cout << "kelvora-cli " << KELVORA_VERSION_MAJOR << "." << KELVORA_VERSION_MINOR << "."
              << KELVORA_VERSION_PATCH << "\n";
    return kelvora::cli::kExitOk;
  }
  for (const auto& c : kelvora::cli::commands()) {
    if (args[0] == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  return kelvora::cli::usageError("unknown command " + args[0]);
}
