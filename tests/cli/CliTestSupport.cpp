/*
 * Starts the batch tool as a child process, waits for it and returns its exit code, output and
 * peak memory. The public run functions all go through runCliWith(), which sends the child's
 * streams to files and reads them back after it ends. Files cannot fill up and block the child as
 * pipes could.
 */
#include "CliTestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvora::test {

namespace {

constexpr uid_t kNobody = 65534;

CliRun runCliWith(const std::vector<std::string>& args, const std::string& stdoutPath, bool dropRoot,
                  const std::string& program = KELVORA_CLI_PATH) {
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
    // The files are opened before this, while the rights are still there. Groups go before the
    // user, since after setuid() the process may no longer change them.
    if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    std::vector<char*> argv;
    std::string exe = program;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached just when execv() fails; 126 above marks a failed change of user.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  // A run ended by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKb = usage.ru_maxrss;
  if (stdoutPath.empty()) run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

}  // namespace

CliRun runCli(const std::vector<std::string>& args, const std::string& stdoutPath) {
  return runCliWith(args, stdoutPath, false);
}

CliRun runCliAt(const std::string& program, const std::vector<std::string>& args) {
  return runCliWith(args, {}, false, program);
}

CliRun runCliUnprivileged(const std::vector<std::string>& args) { return runCliWith(args, {}, geteuid() == 0); }

bool unprivilegedRunsHold() {
  // As root the tool runs as nobody, who needs to reach the tool and the temporary folder.
  if (geteuid() != 0) return true;
  std::string path = KELVORA_CLI_PATH;
  // Checks each parent folder upwards: for /a/b/tool, /a/b and then /a.
  for (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
    struct stat st {};
    if (stat(path.substr(0, slash).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
  }
  return true;
}

}  // namespace kelvora::test
