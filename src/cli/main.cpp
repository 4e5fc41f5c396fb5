// kelvora-cli: the batch tool. Opens files as the program does and prints, converts or draws.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/PagePainterLoader.h"
#include "cli/XmlParserLoader.h"
#include "core/platform/CommandLine.h"

namespace {

void printHelp() {
  std::cout << "kelvora-cli — Kelvora batch tool (地下水検層 groundwater-flow-layer logging)\n\n"
               "usage: kelvora-cli COMMAND [ARGS]\n\ncommands:\n";
  for (const auto& c : kelvora::cli::commands()) {
    std::string usage = c.usage;
    for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1))
      usage.replace(at, 1, "\n  ");
    std::cout << "  " << usage << "\n      " << c.summary << "\n";
  }
  std::cout << "\n  COMMAND --help   that command's options\n  --help           this text\n"
               "  --version        the program version\n\n"
               "exit codes: 0 done, 1 an output could not be written, 2 usage error,\n"
               "            3 an input (the file, --settings, --exchange, --dtd, --grndtst-dtd,\n"
               "            --positions) cannot be opened, is over the 64 MiB limit or was read only\n"
               "            in part (package: a survey was skipped; check: the folder holds faults)\n";
}

int run(int argc, char** argv);

}  // namespace

// Once the command is done, its files are written and closed; the standard streams are
// flushed here and the process ends without the destructors, unmapping and freeing a return
// from main runs: the system takes the memory, the mapped faces and the libraries back at
// once. Sanitizer builds return normally, so that the leak checker sees the end of the run.
int main(int argc, char** argv) {
  const int code = run(argc, argv);
#if defined(KELVORA_EXIT_NORMALLY) || defined(__SANITIZE_ADDRESS__)
  return code;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
  return code;
#endif
#endif
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

namespace {

int run(int argc, char** argv) {
  // The JSON of a big record goes out through the stream buffer, not line by line.
  std::ios::sync_with_stdio(false);
  kelvora::useStandardStreamsAsBytes();
  kelvora::cli::installPagePainter();
  kelvora::cli::installXmlParser();
  const std::vector<std::string> args = kelvora::commandLineArguments(argc, argv);
  if (args.empty()) return kelvora::cli::usageError("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    // "help COMMAND" is that command's help, as "COMMAND --help" is.
    if (args[0] == "help" && args.size() > 1) {
      for (const auto& c : kelvora::cli::commands()) {
        if (args[1] != c.name) continue;
        std::cout << kelvora::cli::commandHelp(c);
        return kelvora::cli::kExitOk;
      }
      return kelvora::cli::usageError("unknown command " + args[1]);
    }
    printHelp();
    return kelvora::cli::kExitOk;
  }
  if (args[0] == "--version") {
    std::cout << "kelvora-cli " << KELVORA_VERSION_MAJOR << "." << KELVORA_VERSION_MINOR << "."
              << KELVORA_VERSION_PATCH << "\n";
    return kelvora::cli::kExitOk;
  }
  for (const auto& c : kelvora::cli::commands()) {
    if (args[0] != c.name) continue;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (kelvora::cli::asksForHelp(rest)) {
      std::cout << kelvora::cli::commandHelp(c);
      return kelvora::cli::kExitOk;
    }
    if (const std::string unlisted = kelvora::cli::unlistedOption(c, rest); !unlisted.empty())
      return kelvora::cli::usageError("unknown option " + unlisted);
    const int code = c.run(rest);
    kelvora::cli::reportUnusablePageFaces();
    return code;
  }
  return kelvora::cli::usageError("unknown command " + args[0]);
}

}  // namespace
