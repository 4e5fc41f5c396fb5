#include "CliTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvora::test {

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CliRun runCli(const std::vector<std::string>& args) {
  CliTempFolder tmp;
  const std::string outPath = tmp.file("stdout");
  const std::string errPath = tmp.file("stderr");
  CliRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string exe = KELVORA_CLI_PATH;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  return run;
}

CliTempFolder::CliTempFolder() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path p = fs::temp_directory_path() /
                     ("kelvora-cli-test-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
                      std::to_string(counter++));
  fs::create_directories(p);
  path_ = p.string();
}

CliTempFolder::~CliTempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string CliTempFolder::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string CliTempFolder::write(const std::string& name, const std::string& bytes) const {
  const std::string p = file(name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

std::string fileBytes(const std::string& path) { return slurp(path); }

}  // namespace kelvora::test
