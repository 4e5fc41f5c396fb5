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

// The writer that takes its content piece by piece, as a document is made, keeps every rule of
// the safe write: the target is checked when the writer is made, and replaced only on commit.
TEST(SafeWriter, ReplacesWhatTheUserMayReplaceOnCommitAndRefusesTheRest) {
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  enum class Setup { None, File0640, LinkToFile0604, Folder, ReadOnlyFile };
  struct Case {
    const char* what;
    Setup setup;
    const char* path;      // what the writer is given
    const char* replaced;  // the file whose content the write sets; nullptr when refused
    int error;
    mode_t mode;  // of the replaced file afterwards
  };
  const Case cases[] = {
      {"a new file", Setup::None, "a.KVX", "a.KVX", 0, static_cast<mode_t>(0666 & ~umaskNow)},
      {"a file replaced keeping its mode", Setup::File0640, "a.KVX", "a.KVX", 0, 0640},
      {"a link followed", Setup::LinkToFile0604, "link.KVX", "data/a.KVX", 0, 0604},
      {"a folder", Setup::Folder, "a.KVX", nullptr, EISDIR, 0},
      {"a read-only file", Setup::ReadOnlyFile, "a.KVX", nullptr, EACCES, 0},
      {"a missing folder", Setup::None, "no/a.KVX", nullptr, ENOENT, 0},
  };
  const std::string content = std::string(3 * SafeWriter::kBufferBytes + 11, 'n') + "end";
  for (const TempFile way : kBothWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (way == TempFile::Named ? " named" : " unnamed"));
      test::TempFolder dir;
      fs::create_directory(dir.file("data"));
      switch (c.setup) {
        case Setup::None: break;
        case Setup::File0640: ::chmod(dir.writeBytes("a.KVX", "old").c_str(), 0640); break;
        case Setup::LinkToFile0604:
          ::chmod(dir.writeBytes("data/a.KVX", "old").c_str(), 0604);
          fs::create_symlink("data/a.KVX", dir.file("link.KVX"));
          break;
        case Setup::Folder: fs::create_directory(dir.file("a.KVX")); break;
        case Setup::ReadOnlyFile: ::chmod(dir.writeBytes("a.KVX", "old").c_str(), 0444); break;
      }
      const std::vector<std::string> before = namesIn(dir.path()), beforeData = namesIn(dir.file("data"));
      SafeWriter writer(dir.file(c.path), way);
      EXPECT_EQ(writer.state().ok ? 0 : writer.state().errorNumber, c.error);
      for (std::size_t at = 0; at < content.size(); at += 1000) writer.append(std::string_view(content).substr(at, 1000));
      if (c.replaced && c.setup != Setup::None) {
        EXPECT_EQ(test::readBytes(dir.file(c.replaced)), "old") << "replaced before the commit";
      }
      const WriteResult w = writer.commit();
      EXPECT_EQ(w.ok ? 0 : w.errorNumber, c.error) << w.reason;
      EXPECT_FALSE(writer.commit().ok) << "committed once only";
      if (c.replaced) {
        EXPECT_EQ(test::readBytes(dir.file(c.replaced)), content);
        EXPECT_EQ(modeOf(dir.file(c.replaced)), c.mode);
      } else if (c.setup == Setup::ReadOnlyFile) {
        EXPECT_EQ(test::readBytes(dir.file("a.KVX")), "old");
      }
      std::vector<std::string> after = before;
      if (c.setup == Setup::None && c.replaced) after = {"a.KVX", "data"};
      EXPECT_EQ(namesIn(dir.path()), after);
      EXPECT_EQ(namesIn(dir.file("data")), beforeData);
      if (c.setup == Setup::LinkToFile0604) {
        EXPECT_TRUE(fs::is_symlink(dir.file("link.KVX")));
      }
    }
  }
}

TEST(SafeWriter, PiecesOfAnySizeGiveTheExactBytes) {
  constexpr std::size_t kBuffer = SafeWriter::kBufferBytes;
  const std::size_t sizes[] = {1, kBuffer - 1, 1, kBuffer, 0, 3 * kBuffer + 7, 5, kBuffer + 1, kBuffer - 5, 9};
  for (const TempFile way : kBothWays) {
    SCOPED_TRACE(way == TempFile::Named ? "named" : "unnamed");
    test::TempFolder dir;
    SafeWriter writer(dir.file("a.XML"), way);
    std::string expected;
    char mark = 'a';
    for (const std::size_t size : sizes) {
      const std::string piece(size, mark++);
      writer.append(piece);
      expected += piece;
    }
    // Then many short lines, as a document is written.
    for (int i = 0; i < 20000; ++i) {
      const std::string line = "<n>" + std::to_string(i) + "</n>\r\n";
      writer.append(line);
      expected += line;
    }
    ASSERT_TRUE(writer.commit().ok);
    EXPECT_EQ(test::readBytes(dir.file("a.XML")), expected);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.XML"});
  }
}

TEST(SafeWriter, ADroppedWriterLeavesTheOldFileAndNoTemporary) {
  for (const TempFile way : kBothWays) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (existing ? "existing" : "new") << (way == TempFile::Named ? " named" : " unnamed"));
      test::TempFolder dir;
      if (existing) dir.writeBytes("a.XML", "old");
      {
        SafeWriter writer(dir.file("a.XML"), way);
        ASSERT_TRUE(writer.state().ok);
        writer.append(std::string(5 * SafeWriter::kBufferBytes, 'x'));  // on the disk already
      }
      EXPECT_EQ(namesIn(dir.path()), existing ? std::vector<std::string>{"a.XML"} : std::vector<std::string>{});
      if (existing) {
        EXPECT_EQ(test::readBytes(dir.file("a.XML")), "old");
      }
    }
  }
}

// A write the system refuses part way (a full disk; here a file size limit) is told at commit,
// and the file it would have replaced stays whole.
TEST(SafeWriter, AWriteRefusedPartWayIsReportedAndLeavesTheOldFile) {
  constexpr std::size_t kLimit = 1u << 20;
  for (const TempFile way : kBothWays) {
    SCOPED_TRACE(way == TempFile::Named ? "named" : "unnamed");
    test::TempFolder dir;
    const std::string path = dir.writeBytes("a.XML", "old sheet");
    WriteResult streamed, whole;
    {
      test::FileSizeLimit limit(kLimit);
      SafeWriter writer(path, way);
      ASSERT_TRUE(writer.state().ok);
      for (int i = 0; i < 30; ++i) writer.append(std::string(100 * 1024, 'x'));
      EXPECT_FALSE(writer.state().ok) << "known as soon as it happens";
      streamed = writer.commit();
      whole = writeFileAtomically(path, std::string(2 * kLimit, 'y'), way);
    }
    for (const WriteResult& w : {streamed, whole}) {
      EXPECT_FALSE(w.ok);
      EXPECT_EQ(w.errorNumber, EFBIG);
      EXPECT_FALSE(w.reason.empty());
    }
    EXPECT_EQ(test::readBytes(path), "old sheet");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.XML"});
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

// A staged file made piece by piece, as a data sheet is made, with a stand-in written over once
// its value is known: the bytes on the disk are those appended with the patches in place,
// wherever the pieces and the patches fall against the buffer.
TEST(StagedFile, MadePieceByPieceWithPatchesGivesTheExactBytes) {
  constexpr std::size_t kBuffer = SafeWriter::kBufferBytes;
  test::TempFolder dir;
  StagedFile staged(dir.path());
  ASSERT_TRUE(staged.writing().ok) << staged.writing().reason;
  std::string expected = std::string(kBuffer - 3, 'a') + "BRG0000";  // across the buffer's end
  expected += std::string(3 * kBuffer, 'b') + "tail";
  staged.append(std::string(kBuffer - 3, 'a'));
  staged.append("BRG0000");
  staged.append(std::string(3 * kBuffer, 'b'));
  // What is written so far is sent on to the disk; appends and patches still reach the file.
  EXPECT_TRUE(staged.startWriteBack());
  staged.append("tail");
  EXPECT_TRUE(staged.patch(kBuffer - 3, "BRG0012"));        // written out already
  EXPECT_TRUE(staged.patch(expected.size() - 4, "TAIL"));  // still in the buffer
  EXPECT_FALSE(staged.patch(expected.size() - 2, "xyz")) << "past the end";
  expected.replace(kBuffer - 3, 7, "BRG0012");
  expected.replace(expected.size() - 4, 4, "TAIL");
  staged.append("!");
  expected += "!";
  EXPECT_TRUE(namesIn(dir.path()).empty());
  ASSERT_TRUE(staged.stage().ok) << staged.staged().reason;
  EXPECT_FALSE(staged.patch(0, "x")) << "staged: the content is final";
  EXPECT_FALSE(staged.startWriteBack());
  // Named in a folder of the staging folder's file system, not in one of another.
  fs::create_directory(dir.file("BRG0012"));
  EXPECT_TRUE(staged.nameableIn(dir.file("BRG0012")));
  EXPECT_FALSE(staged.nameableIn("/proc"));
  ASSERT_TRUE(staged.commit(dir.file("BRG0012/TS000001.XML")).ok);
  EXPECT_EQ(test::readBytes(dir.file("BRG0012/TS000001.XML")), expected);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"BRG0012"});
  EXPECT_EQ(namesIn(dir.file("BRG0012")), std::vector<std::string>{"TS000001.XML"});
}

TEST(StagedFile, AStagedFileRefusedPartWayOrDroppedLeavesNothing) {
  test::TempFolder dir;
  {
    StagedFile dropped(dir.path());
    dropped.append(std::string(5 * SafeWriter::kBufferBytes, 'x'));
  }
  EXPECT_TRUE(namesIn(dir.path()).empty());

  WriteResult staged, prepared;
  {
    test::FileSizeLimit limit(1u << 20);
    StagedFile refused(dir.path());
    for (int i = 0; i < 30; ++i) refused.append(std::string(100 * 1024, 'x'));
    EXPECT_FALSE(refused.writing().ok);
    staged = refused.stage();
    prepared = refused.prepare(dir.file("TS000001.XML"));
  }
  EXPECT_EQ(staged.errorNumber, EFBIG);
  EXPECT_FALSE(prepared.ok);
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
}  // namespace kelvora

#endif  // the POSIX safe write; the Windows one has SafeWriteWindowsTests.cpp
