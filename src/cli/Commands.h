#pragma once
// The commands of the batch tool. Each takes the arguments after its name and returns the
// process exit code.

#include <string>
#include <vector>

namespace kelvora::cli {

// One option as `COMMAND --help` lists it: its names with the value it takes ("-o, --output
// OUT.KVX", "--landscape") and what it does.
struct OptionHelp {
  const char* spec;
  const char* text;
};

struct Command {
  const char* name;
  // The ways of calling the command, one per line, each beginning with the command's name;
  // every option the command takes appears in them.
  const char* usage;
  const char* summary;  // what the command does, one line
  std::vector<OptionHelp> options;
  int (*run)(const std::vector<std::string>& args);
};

int runShow(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);
int runCsv(const std::vector<std::string>& args);
int runStrata(const std::vector<std::string>& args);
int runXml(const std::vector<std::string>& args);
int runAnalyse(const std::vector<std::string>& args);
int runChart(const std::vector<std::string>& args);
int runPackage(const std::vector<std::string>& args);
int runSheet(const std::vector<std::string>& args);
int runCheck(const std::vector<std::string>& args);

// Every command, in the order --help lists them.
const std::vector<Command>& commands();

// The text of `kelvora-cli COMMAND --help`: the usage lines, the summary and the options.
std::string commandHelp(const Command& command);

// True when the arguments after the command's name ask for its help ("--help" or "-h"
// anywhere before a "--").
bool asksForHelp(const std::vector<std::string>& args);

// The first option among the arguments that the command's help does not list ("" when every
// one is listed), read as the command reads them: a listed option that takes a value takes
// the next argument (or the text after "=") as that value. An option the command reads but
// its help leaves out is refused by this, so that --help lists every option there is.
std::string unlistedOption(const Command& command, const std::vector<std::string>& args);

}  // namespace kelvora::cli
