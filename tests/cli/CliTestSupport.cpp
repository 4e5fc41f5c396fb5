#include "CliTestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvora::test {

CliRun runCli(const std::vector<std::string>& args, const std::string& stdoutPath) {
  TempFolder tmp;
  const std::string outPath = stdoutPath.empty() ? tmp.file("stdout") : stdoutPath;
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
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKb = usage.ru_maxrss;
  if (stdoutPath.empty()) run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

}  // namespace kelvora::test
