#pragma once
// The commands of the batch tool. Each takes the arguments after its name and returns the
// process exit code.

#include <string>
#include <vector>

namespace kelvora::cli {

struct Command {
  const char* name;
  const char* synopsis;  // one line for --help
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

// Every command, in the order --help lists them.
const std::vector<Command>& commands();

}  // namespace kelvora::cli
