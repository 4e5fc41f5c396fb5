// The safe write under faults: killed writers, leftovers of earlier runs, permission bits,
// symbolic links and targets the user may not write.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

const TempFile kBothWays[] = {TempFile::Unnamed, TempFile::Named};

TEST(SafeWrite, LeavesOnlyTheTargetAndKeepsItsPermissionBits) {
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  for (const TempFile way : kBothWays) {
    for (const mode_t mode : {0600, 0640, 0755, 0604}) {
      SCOPED_TRACE(::testing::Message() << std::oct << mode << (way == TempFile::Named ? " named" : " unnamed"));
      test::TempFolder dir;
      const std::string path = dir.writeBytes("a.KVX", "old");
      ::chmod(path.c_str(), mode);
      const WriteResult w = writeFileAtomically(path, "new content", way);
      ASSERT_TRUE(w.ok) << w.reason;
      EXPECT_EQ(test::readBytes(path), "new content");
      EXPECT_EQ(modeOf(path), mode);
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.KVX"});
    }
    // A new file gets what the umask leaves of 0666.
    test::TempFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("new.KVX"), "x", way).ok);
    EXPECT_EQ(modeOf(dir.file("new.KVX")), 0666 & ~umaskNow);
  }
}

TEST(SafeWrite, RefusesWhatTheUserMayNotReplace) {
  test::TempFolder dir;
  // A file made read-only stays as it is, even for a privileged user the system lets write it.
  const std::string readOnly = dir.writeBytes("ro.KVX", "keep");
  ::chmod(readOnly.c_str(), 0444);
  WriteResult w = writeFileAtomically(readOnly, "lost");
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.errorNumber, EACCES);
  EXPECT_FALSE(w.reason.empty());
  EXPECT_EQ(test::readBytes(readOnly), "keep");
  EXPECT_EQ(modeOf(readOnly), 0444u);

  fs::create_directory(dir.file("folder"));
  w = writeFileAtomically(dir.file("folder"), "x");
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.errorNumber, EISDIR);

  w = writeFileAtomically(dir.file("missing/a.KVX"), "x");
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.errorNumber, ENOENT);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "ro.KVX"}));
}

TEST(SafeWrite, APrivilegedUserReplacesAnotherUsersFileAndKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a privileged user";
  test::TempFolder dir;
  const std::string path = dir.writeBytes("a.KVX", "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(writeFileAtomically(path, "new").ok);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(test::readBytes(path), "new");
}

TEST(SafeWrite, FollowsSymbolicLinksAndReplacesTheirTarget) {
  test::TempFolder dir;
  fs::create_directory(dir.file("data"));
  fs::create_directory(dir.file("links"));
  const std::string target = dir.writeBytes("data/a.KVX", "old");
  ::chmod(target.c_str(), 0640);
  struct Case {
    const char* link;
    std::string pointsTo;
  };
  const Case cases[] = {{"links/absolute.KVX", target},
                        {"links/relative.KVX", "../data/a.KVX"},
                        {"links/chain.KVX", "relative.KVX"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::create_symlink(c.pointsTo, dir.file(c.link));
    const std::string content = "through " + std::to_string(++n);
    ASSERT_TRUE(writeFileAtomically(dir.file(c.link), content).ok);
    EXPECT_TRUE(fs::is_symlink(dir.file(c.link)));
    EXPECT_EQ(test::readBytes(target), content);
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(dir.file("data")), std::vector<std::string>{"a.KVX"});
  }
  // A link to a file not there yet creates it; a loop of links is refused.
  fs::create_symlink("../data/b.KVX", dir.file("links/dangling.KVX"));
  ASSERT_TRUE(writeFileAtomically(dir.file("links/dangling.KVX"), "b").ok);
  EXPECT_EQ(test::readBytes(dir.file("data/b.KVX")), "b");
  fs::create_symlink("loop2", dir.file("links/loop1"));
  fs::create_symlink("loop1", dir.file("links/loop2"));
  const WriteResult w = writeFileAtomically(dir.file("links/loop1"), "x");
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.errorNumber, ELOOP);
}

// A process that has ended (and been reaped), for leftovers of a dead writer.
pid_t deadProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(SafeWrite, RemovesOnlyTheLeftoversOfWritersThatNoLongerRun) {
  test::TempFolder dir;
  const std::string path = dir.writeBytes("a.KVX", "old");
  const pid_t live = ::fork();
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string dead = ".a.KVX.kvtmp" + std::to_string(deadProcess()) + "_1_2";
  const std::string running = ".a.KVX.kvtmp" + std::to_string(live) + "_1_2";
  for (const std::string& name : {dead, running, std::string(".b.KVX.kvtmp999999_1_2"), std::string(".a.KVX.kvtmpx_1")})
    dir.writeBytes(name, "partial");
  for (const TempFile way : kBothWays) ASSERT_TRUE(writeFileAtomically(path, "new", way).ok);
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  std::vector<std::string> kept{".a.KVX.kvtmpx_1", ".b.KVX.kvtmp999999_1_2", running, "a.KVX"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(dir.path()), kept);
  EXPECT_EQ(test::readBytes(path), "new");
}

TEST(SafeWrite, AWriterKilledDuringAWriteLeavesTheOldFileAndNoTemporary) {
  const std::string big(32u << 20, 'n');
  for (const TempFile way : kBothWays) {
    SCOPED_TRACE(way == TempFile::Named ? "named" : "unnamed");
    test::TempFolder dir;
    const std::string path = dir.writeBytes("a.KVX", "old content");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      // Replaces the file over and over until it is killed, most likely inside a write.
      [[maybe_unused]] const auto sent = ::write(ready[1], "r", 1);
      for (;;) writeFileAtomically(path, big, way);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // Always a whole file: the old one or a complete replacement.
    const std::string now = test::readBytes(path);
    EXPECT_TRUE(now == "old content" || now == big) << now.size();
    const std::vector<std::string> after = namesIn(dir.path());
    const std::string childTemp = ".a.KVX.kvtmp" + std::to_string(child) + "_";
    for (const std::string& name : after) {
      if (name == "a.KVX") continue;
      // An unnamed temporary leaves nothing; only in the instant between naming a complete
      // one and renaming it could a name be left. A named one is the dead writer's.
      EXPECT_EQ(name.compare(0, childTemp.size(), childTemp), 0) << name;
    }
    if (way == TempFile::Unnamed) {
      EXPECT_LE(after.size(), 2u);
    }
    // The next write removes what the dead writer left.
    ASSERT_TRUE(writeFileAtomically(path, "next", way).ok);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.KVX"});
  }
}

// Files named together (a data sheet and its twin) are each checked and readied by prepare,
// before the first is named; naming is then one system call that leaves no other name.
TEST(StagedFile, PrepareChecksTheTargetAndNamesNothingUntilName) {
  struct Case {
    const char* what;
    bool existing, folder, readOnly;
    int error;  // of prepare; 0 when it succeeds
  };
  const Case cases[] = {{"a new file", false, false, false, 0},
                        {"an existing file", true, false, false, 0},
                        {"a folder", false, true, false, EISDIR},
                        {"a read-only file", true, false, true, EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    const std::string path = dir.file("TS000001.XML");
    if (c.existing) {
      dir.writeBytes("TS000001.XML", "old");
      ::chmod(path.c_str(), c.readOnly ? 0444 : 0640);
    }
    if (c.folder) fs::create_directory(path);
    const std::vector<std::string> before = namesIn(dir.path());
    {
      StagedFile staged(dir.path(), "new");
      ASSERT_TRUE(staged.staged().ok) << staged.staged().reason;
      const WriteResult prepared = staged.prepare(path);
      EXPECT_EQ(prepared.ok ? 0 : prepared.errorNumber, c.error) << prepared.reason;
      if (c.existing && !c.readOnly) {
        // The old file stands until the name is given; the new content waits under a name of
        // its own beside it.
        EXPECT_EQ(test::readBytes(path), "old");
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);
      } else {
        EXPECT_EQ(namesIn(dir.path()), before);
      }
      if (prepared.ok) {
        const WriteResult named = staged.name();
        ASSERT_TRUE(named.ok) << named.reason;
        EXPECT_EQ(test::readBytes(path), "new");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"TS000001.XML"});
        if (c.existing) {
          EXPECT_EQ(modeOf(path), 0640u);
        }
        EXPECT_FALSE(staged.name().ok) << "named once only";
      }
    }
    if (c.error) {
      EXPECT_EQ(namesIn(dir.path()), before);
    }
  }
}

TEST(StagedFile, APreparedFileNeverNamedLeavesNothingAndANameTakenSinceIsReplaced) {
  test::TempFolder dir;
  const std::string existing = dir.writeBytes("TS000001.XML", "old");
  {
    StagedFile staged(dir.path(), "new");
    ASSERT_TRUE(staged.prepare(existing).ok);
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"TS000001.XML"});
  EXPECT_EQ(test::readBytes(existing), "old");

  // Another writer gives the name between prepare and name: it is replaced, as any file there.
  StagedFile staged(dir.path(), "ours");
  const std::string fresh = dir.file("TS000002.XML");
  ASSERT_TRUE(staged.prepare(fresh).ok);
  dir.writeBytes("TS000002.XML", "theirs");
  ASSERT_TRUE(staged.name().ok);
  EXPECT_EQ(test::readBytes(fresh), "ours");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"TS000001.XML", "TS000002.XML"}));
}

}  // namespace
}  // namespace kelvora

#endif  // the POSIX safe write; the Windows one has SafeWriteWindowsTests.cpp
