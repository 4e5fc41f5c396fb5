// The lock on an output folder: one holder at a time, within the process and across processes,
// and given up when its holder goes.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "core/platform/FolderLock.h"

namespace kelvora::test {
namespace {

TEST(FolderLock, OneHolderAtATimeWithinTheProcess) {
  TempFolder tmp;
  {
    FolderLock first(tmp.path());
    ASSERT_TRUE(first.held());
    EXPECT_EQ(FolderLock(tmp.path()).state(), FolderLock::State::InUse);
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(FolderLock(tmp.path()).held());
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  const FolderLock missing(tmp.file("no-such-folder"));
  EXPECT_EQ(missing.state(), FolderLock::State::Failed);
  EXPECT_EQ(missing.errorNumber(), ENOENT);
}

#ifndef _WIN32

// What a lock taken in a child process finds: 0 held, 1 in use, 2 failed.
int stateInChild(const std::string& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    const FolderLock lock(folder);
    _exit(lock.held() ? 0 : lock.state() == FolderLock::State::InUse ? 1 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FolderLock, OneHolderAtATimeAcrossProcessesUntilItGoes) {
  TempFolder tmp;
  {
    FolderLock first(tmp.path());
    ASSERT_TRUE(first.held());
    const FolderLock second(tmp.path());
    EXPECT_EQ(second.state(), FolderLock::State::InUse);
    EXPECT_EQ(stateInChild(tmp.path()), 1);
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_EQ(stateInChild(tmp.path()), 0);
    const FolderLock third(tmp.path());
    EXPECT_TRUE(third.held());
  }
  EXPECT_EQ(stateInChild(tmp.path()), 0);

  // A holder that is killed leaves no lock behind.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const FolderLock lock(tmp.path());
    (void)!write(ready[1], lock.held() ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(FolderLock(tmp.path()).state(), FolderLock::State::InUse);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(FolderLock(tmp.path()).held());
  close(ready[0]);
  close(ready[1]);

  const FolderLock file(tmp.writeBytes("plain", "x"));
  EXPECT_EQ(file.state(), FolderLock::State::Failed);
  EXPECT_EQ(file.errorNumber(), ENOTDIR);
}

#endif

}  // namespace
}  // namespace kelvora::test
