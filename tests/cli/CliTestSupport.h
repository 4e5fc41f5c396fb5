#pragma once
// Runs the batch tool as a user would and captures what it prints.

#include <string>
#include <vector>

namespace kelvora::test {

struct CliRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs kelvora-cli with the arguments (no shell involved) and waits for it.
CliRun runCli(const std::vector<std::string>& args);

// A fresh temporary folder, removed at the end of the object's life.
class CliTempFolder {
 public:
  CliTempFolder();
  ~CliTempFolder();
  CliTempFolder(const CliTempFolder&) = delete;
  CliTempFolder& operator=(const CliTempFolder&) = delete;
  std::string file(const std::string& name) const;
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

std::string fileBytes(const std::string& path);

}  // namespace kelvora::test
