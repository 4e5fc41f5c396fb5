// The safe write on Windows (run under Wine): a Japanese name, the target's attributes kept, a
// read-only target refused, a writer killed in the middle, leftovers of ended writers.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/AppState.h"
#include "core/platform/PathText.h"
#include "core/platform/UserFolders.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;

// Directory iteration gives its entries in no fixed order, so the names are sorted to be compared
// with a literal list. The sort goes by bytes, and the expected lists must follow it: "フォルダ" comes
// before "読み取り専用.KVX". Folders are listed too, but not what they hold.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(toPath(folder))) names.push_back(fromPath(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The result of the read is dropped; a failed read shows only in the content the caller compares.
std::string contentOf(const std::string& path) {
  std::string bytes;
  readFileBytes(path, bytes);
  return bytes;
}

// Windows answers INVALID_FILE_ATTRIBUTES, with every bit set, for a file it cannot query, so a
// test of one bit means something only for a file that exists. The tests compare the content
// first.
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toPath(path).c_str()); }

// Starts this test program again with the arguments; the caller closes the handle.
PROCESS_INFORMATION startThisProgram(const std::wstring& arguments) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a program path with spaces together as the first argument.
  std::wstring line = L"\"" + std::wstring(exe) + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. The null environment gives the child a copy of this process's variables, which the
  // killed-writer test relies on. After a failure the zeroed structure lets callers test hProcess
  // for null.
  if (!CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) pi = {};
  return pi;
}

TEST(SafeWriteWindows, ReplacesAFileWithAJapaneseNameAndKeepsItsAttributes) {
  test::TempFolder tmp;
  const std::string folder = tmp.file("調査データ");
  fs::create_directories(toPath(folder));
  const std::string target = joinPath(folder, "ＢＶ－１.KVX");

  ASSERT_TRUE(writeFileAtomically(target, "first").ok);  // a new file
  EXPECT_EQ(contentOf(target), "first");
  // Hidden is an attribute a freshly made file would not have, so finding it after the second
  // write shows it was carried over to the new content.
  ASSERT_TRUE(SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(writeFileAtomically(target, "second").ok);  // replaced
  EXPECT_EQ(contentOf(target), "second");
  EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN);
  // A temporary still lying beside the target would appear here as a second name.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"ＢＶ－１.KVX"});
}

TEST(SafeWriteWindows, RefusesAReadOnlyTargetAndAFolderAsOnLinux) {
  test::TempFolder tmp;
  const std::string target = tmp.file("読み取り専用.KVX");
  ASSERT_TRUE(writeFileAtomically(target, "kept").ok);
  ASSERT_TRUE(SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_READONLY));
  const WriteResult r = writeFileAtomically(target, "lost");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, EACCES);
  EXPECT_EQ(contentOf(target), "kept");
  // Windows does not delete a file marked read-only, so the mark is taken off before the temporary
  // folder goes.
  SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_NORMAL);

  fs::create_directories(toPath(tmp.file("フォルダ")));
  EXPECT_EQ(writeFileAtomically(tmp.file("フォルダ"), "x").errorNumber, EISDIR);
  // The missing parent folder is reported and not created; the listing below would show it.
  EXPECT_EQ(writeFileAtomically(tmp.file("ない/ファイル.KVX"), "x").errorNumber, ENOENT);
  EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"フォルダ", "読み取り専用.KVX"}));
}

TEST(SafeWriteWindows, RemovesOnlyTheLeftoversOfWritersThatNoLongerRun) {
  test::TempFolder tmp;
  const std::string target = tmp.file("ＢＶ－１.KVX");
  // A process that has ended: this program, listing nothing.
  PROCESS_INFORMATION ended = startThisProgram(L"--gtest_list_tests --gtest_filter=None");
  ASSERT_NE(ended.hProcess, nullptr);
  // The process must have ended before the write, or its file would count as that of a running
  // writer.
  WaitForSingleObject(ended.hProcess, 60000);
  // A temporary is named after its target, with a dot in front and the writer's process id behind
  // ".kvtmp". The two names differ only in that id, so only the state of the process can decide
  // which one goes.
  const std::string gone = ".ＢＶ－１.KVX.kvtmp" + std::to_string(ended.dwProcessId) + "_1_2";
  const std::string live = ".ＢＶ－１.KVX.kvtmp" + std::to_string(GetCurrentProcessId()) + "_1_2";
  tmp.writeBytes(gone, "half");
  tmp.writeBytes(live, "writing");
  ASSERT_TRUE(writeFileAtomically(target, "new").ok);
  // The handle stays open across the write because Windows does not reuse a process id while a
  // handle to the process is open. It also means the ended process can still be found by its id,
  // so finding it must not be taken for running.
  CloseHandle(ended.hProcess);
  CloseHandle(ended.hThread);
  std::vector<std::string> expected{live, "ＢＶ－１.KVX"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(tmp.path()), expected);
}

// The writer that takes its content piece by piece: the same rules, and nothing of it is seen
// until the commit; a writer dropped before it leaves the old file and no temporary.
TEST(SafeWriteWindows, AWriterFedInPiecesReplacesOnlyOnCommit) {
  test::TempFolder tmp;
  const std::string target = tmp.file("ＢＶ－１.XML");
  ASSERT_TRUE(writeFileAtomically(target, "old").ok);
  ASSERT_TRUE(SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string expected;
  {
    SafeWriter dropped(target);
    ASSERT_TRUE(dropped.state().ok) << dropped.state().reason;
    // Three times kBufferBytes makes the writer handle more than one buffer before it is dropped
    // at the end of the block.
    dropped.append(std::string(3 * SafeWriter::kBufferBytes, 'x'));
  }
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"ＢＶ－１.XML"});

  SafeWriter writer(target);
  // The sizes reach the buffer's edge from several sides. With B for kBufferBytes the totals are
  // 1, B, 2B, 5B+7 and 5B+12: a buffer filled exactly, a whole buffer at once, a piece larger than
  // the buffer and a short rest for the commit.
  for (const std::size_t size : {std::size_t{1}, SafeWriter::kBufferBytes - 1, SafeWriter::kBufferBytes,
                                 3 * SafeWriter::kBufferBytes + 7, std::size_t{5}}) {
    // The letter follows from the length so far, 'a' for the first piece and 'b' for the second,
    // so that lost or swapped pieces can show in the comparison.
    const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
    writer.append(piece);
    expected += piece;
  }
  EXPECT_EQ(contentOf(target), "old");
  ASSERT_TRUE(writer.commit().ok);
  EXPECT_EQ(contentOf(target), expected);
  EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"ＢＶ－１.XML"});

  SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_READONLY);
  // The refusal is known from the constructor on. Appending afterwards must do no harm, and the
  // commit reports the same error again.
  SafeWriter readOnly(target);
  EXPECT_EQ(readOnly.state().errorNumber, EACCES);
  readOnly.append("lost");
  EXPECT_EQ(readOnly.commit().errorNumber, EACCES);
  EXPECT_EQ(contentOf(target), expected);
  SetFileAttributesW(toPath(target).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(SafeWriter(tmp.path()).state().errorNumber, EISDIR);
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"ＢＶ－１.XML"});
}

// A staged file made piece by piece with a patch, as the package makes a data sheet whose
// folder is known only later; dropped before its name, it leaves nothing.
TEST(SafeWriteWindows, AStagedFileMadePieceByPieceTakesItsPatch) {
  test::TempFolder tmp;
  {
    StagedFile dropped(tmp.path());
    dropped.append(std::string(3 * SafeWriter::kBufferBytes, 'x'));
  }
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{});
  StagedFile staged(tmp.path());
  ASSERT_TRUE(staged.writing().ok) << staged.writing().reason;
  // The placeholder starts 3 bytes before the buffer's edge: "BRG" ends the first kBufferBytes
  // bytes and "0000" begins the next, so the patch has to cross the edge.
  std::string expected = std::string(SafeWriter::kBufferBytes - 3, 'a') + "BRG0000" + std::string(SafeWriter::kBufferBytes, 'b');
  staged.append(expected);
  EXPECT_TRUE(staged.patch(SafeWriter::kBufferBytes - 3, "BRG0012"));
  // Appended after the patch to show that writing goes on at the end of the file and not behind
  // the patched bytes.
  staged.append("end");
  expected.replace(SafeWriter::kBufferBytes - 3, 7, "BRG0012");
  expected += "end";
  ASSERT_TRUE(staged.stage().ok) << staged.staged().reason;
  // The target's folder is made only after staging, under the name that was patched in.
  fs::create_directories(toPath(tmp.file("BRG0012")));
  EXPECT_TRUE(staged.nameableIn(tmp.file("BRG0012")));
  const std::string target = tmp.file("BRG0012/ＴＳ.XML");
  ASSERT_TRUE(staged.commit(target).ok);
  EXPECT_EQ(contentOf(target), expected);
  // Only the new folder is left here, so the commit moved the staged file away and left no copy.
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"BRG0012"});
  EXPECT_EQ(namesIn(tmp.file("BRG0012")), std::vector<std::string>{"ＴＳ.XML"});
}

// Run by the next test in a process of its own: writes the named file over and over.
TEST(SafeWriteWindows, DISABLED_WritesUntilKilled) {
  const char* target = std::getenv("KELVORA_WRITE_UNTIL_KILLED");
  // The loop below has no end, so a run without the variable is skipped.
  if (!target) GTEST_SKIP();
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  // Each content is 1 MiB of a single letter, so a cut or mixed file is told by its size or its
  // letters.
  for (unsigned n = 0;; ++n) writeFileAtomically(target, n % 2 ? a : b);
}

TEST(SafeWriteWindows, AWriterKilledDuringAWriteLeavesAWholeFileAndItsLeftoverGoes) {
  test::TempFolder tmp;
  const std::string target = tmp.file("上書き.KVX");
  ASSERT_TRUE(writeFileAtomically(target, std::string(1 << 20, 'a')).ok);
  // Set before the start because the child copies the environment then, and removed afterwards so
  // that later children do not get it.
  SetEnvironmentVariableW(L"KELVORA_WRITE_UNTIL_KILLED", toPath(target).c_str());
  PROCESS_INFORMATION writer =
      startThisProgram(L"--gtest_also_run_disabled_tests --gtest_filter=SafeWriteWindows.DISABLED_WritesUntilKilled");
  SetEnvironmentVariableW(L"KELVORA_WRITE_UNTIL_KILLED", nullptr);
  ASSERT_NE(writer.hProcess, nullptr);
  // Time for the child to start and write many times. Where the kill falls is left to chance, so
  // the check below accepts either content, but only whole.
  Sleep(1500);
  TerminateProcess(writer.hProcess, 9);
  // TerminateProcess returns before the process has ended; the wait keeps the reads and the next
  // write from overlapping with it.
  WaitForSingleObject(writer.hProcess, 60000);
  CloseHandle(writer.hProcess);
  CloseHandle(writer.hThread);

  const std::string bytes = contentOf(target);
  ASSERT_EQ(bytes.size(), 1u << 20);
  EXPECT_TRUE(bytes == std::string(1 << 20, 'a') || bytes == std::string(1 << 20, 'b'));
  // The next write to the same target clears what the killed process may have left, since its
  // writer no longer runs.
  ASSERT_TRUE(writeFileAtomically(target, "after").ok);
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"上書き.KVX"});
}

TEST(AppFolderWindows, BesideTheProgramWhenItsFolderIsWritableElseInTheRoamingAppData) {
  test::TempFolder tmp;
  EXPECT_EQ(chooseAppFolder(tmp.path(), AppFolderPolicy::BesideProgram), tmp.path());
  const std::string perUser = perUserSettingsFolder();
  ASSERT_FALSE(perUser.empty());
  EXPECT_EQ(fromPath(toPath(perUser).filename()), "Kelvora");
  // A program folder that does not exist counts as not writable. The per-user folder is then
  // chosen and exists afterwards, while the missing one is not created, as the last check shows.
  EXPECT_EQ(chooseAppFolder(tmp.file("ない"), AppFolderPolicy::BesideProgram), perUser);
  EXPECT_TRUE(fs::is_directory(toPath(perUser)));
  // With the PerUser policy even a writable program folder is passed over.
  EXPECT_EQ(chooseAppFolder(tmp.path(), AppFolderPolicy::PerUser), perUser);
  EXPECT_FALSE(fs::exists(toPath(tmp.file("ない"))));
}

}  // namespace
}  // namespace kelvora

#endif
