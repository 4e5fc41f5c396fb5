#pragma once
// Runs the batch tool as a user would, for the benchmarks of whole commands.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kelvora::bench {

// Runs kelvora-cli with the arguments (no shell involved) and waits for it; its exit code,
// or -1 when it did not end normally. quiet sends what it prints to /dev/null.
inline int runCli(std::vector<std::string> args, bool quiet = false) {
  std::string exe = KELVORA_CLI_PATH;
  std::vector<char*> argv{exe.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (quiet) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
    }
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvora::bench
