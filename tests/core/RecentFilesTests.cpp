// The list of surveys used last: its order, its bound, and what its file holds and gives back.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/record/RecentFiles.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

using List = std::vector<std::string>;

TEST(RecentFiles, NewestFirstEachOnceAndAtMostEight) {
  const struct {
    List before;
    std::string added;
    List after;
  } cases[] = {
      {{}, "/d/a.KVX", {"/d/a.KVX"}},
      {{"/d/a.KVX", "/d/b.KVX"}, "/d/b.KVX", {"/d/b.KVX", "/d/a.KVX"}},  // moved to the front
      {{"/d/a.KVX"}, "/d/A.KVX", {"/d/A.KVX", "/d/a.KVX"}},  // another name on a case-sensitive system
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "9", {"9", "1", "2", "3", "4", "5", "6", "7"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "8", {"8", "1", "2", "3", "4", "5", "6", "7"}},
      // A path the file cannot hold is not remembered rather than kept wrong.
      {{"/d/a.KVX"}, "", {"/d/a.KVX"}},
      {{"/d/a.KVX"}, "/d/\xF0\x9F\x98\x80.KVX", {"/d/a.KVX"}},  // an emoji
      {{"/d/a.KVX"}, "/d/x\ny.KVX", {"/d/a.KVX"}},
  };
  for (const auto& c : cases) EXPECT_EQ(withRecentFile(c.before, c.added), c.after) << c.added;
  EXPECT_EQ(withoutRecentFile({"/a", "/b", "/c"}, "/b"), (List{"/a", "/c"}));
  EXPECT_EQ(withoutRecentFile({"/a"}, "/x"), (List{"/a"}));
}

TEST(RecentFiles, WritesCodePage932LinesAndReadsThemBack) {
  test::TempFolder dir;
  const std::string file = recentFilesPath(dir.path());
  const List list = {"/調査/地下水検層 No.1.KVX", "/d/b.KVX"};
  ASSERT_TRUE(writeRecentFiles(file, list).ok);
  EXPECT_EQ(test::readBytes(file), encodeCp932("/調査/地下水検層 No.1.KVX") + "\r\n/d/b.KVX\r\n");
  EXPECT_EQ(readRecentFiles(file), list);
  // Found again in any letter case; a missing file or no application folder is an empty list.
  test::TempFolder other;
  other.writeBytes("kvrrecnt.txt", "/d/c.KVX\r\n");
  EXPECT_EQ(readRecentFiles(recentFilesPath(other.path())), (List{"/d/c.KVX"}));
  EXPECT_TRUE(readRecentFiles(dir.file("none.txt")).empty());
  EXPECT_EQ(recentFilesPath(""), "");
  EXPECT_TRUE(readRecentFiles("").empty());
}

TEST(RecentFiles, ADamagedOrHugeFileGivesOnlyWhatCanBeAPath) {
  test::TempFolder dir;
  const struct {
    std::string bytes;
    List list;
  } cases[] = {
      {"/a\r\n\r\n/b\r\n/a\r\n", {"/a", "/b"}},                       // empty lines, a repeat
      {"/a\r\n/\x80\x81.KVX\r\n/b", {"/a", "/b"}},                   // bytes that are not code page 932
      {std::string(5000, 'x') + "\r\n/b\r\n", {"/b"}},               // a line no path is
      {std::string(4096, 'x') + "\x82\xA0yyy\r\n/b\r\n", {"/b"}},    // cut at a character boundary
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const auto& c : cases) {
    const std::string file = dir.writeBytes("KVRRECNT.TXT", c.bytes);
    EXPECT_EQ(readRecentFiles(file), c.list) << c.bytes.substr(0, 20);
  }
  // Only the first lines are looked at: a file of millions of empty lines reads as nothing.
  const std::string file = dir.writeBytes("KVRRECNT.TXT", std::string(4'000'000, '\n') + "/late\r\n");
  EXPECT_TRUE(readRecentFiles(file).empty());
}

}  // namespace
}  // namespace kelvora
