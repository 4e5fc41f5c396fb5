// The raw-line files read one bounded line at a time: the lines a reader gets, and the
// memory a huge file costs.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "core/exchange/ExchangeFields.h"
#include "core/record/GridTable.h"
#include "core/record/SettingsFile.h"
#include "core/strata/StratumFile.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

std::vector<std::string> allLines(LineReader& in) {
  std::vector<std::string> lines;
  std::string line;
  while (in.next(line)) lines.push_back(line);
  return lines;
}

TEST(LineReader, SplitsLikeTheWholeFileSplitAndCutsOverlongLines) {
  const std::string sjis = encodeCp932("地下水");  // three double-byte characters
  const struct {
    std::string bytes;
    std::size_t maxLineBytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\rc\nd", kMaxLineBytes, {"a", "b", "c", "d"}},
      {"a\r\n\r\n", kMaxLineBytes, {"a", ""}},
      {"\n\n\n", kMaxLineBytes, {"", "", ""}},
      {"", kMaxLineBytes, {}},
      {"abcdef\r\ngh", 4, {"abcd", "gh"}},
      // A cut never splits a character: the lead byte whose trail byte is cut goes too.
      {sjis + "\r\n" + sjis, 5, {"地下", "地下"}},
      // CR at the end of one read buffer and LF at the start of the next end one line.
      {std::string(65535, 'a') + "\r\nz", kMaxLineBytes, {std::string(65535, 'a'), "z"}},
  };
  test::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    LineReader fromMemory(LineReader::InMemory{c.bytes}, c.maxLineBytes);
    EXPECT_EQ(allLines(fromMemory), c.lines);
    EXPECT_TRUE(fromMemory.clean());
    EXPECT_EQ(fromMemory.cut(), c.maxLineBytes < kMaxLineBytes);
    LineReader fromFile(dir.writeBytes("lines.txt", c.bytes), c.maxLineBytes);
    EXPECT_EQ(allLines(fromFile), c.lines);
    if (c.maxLineBytes == kMaxLineBytes) {
      EXPECT_EQ(c.lines, splitLines(c.bytes));
    }
  }
}

TEST(LineReader, RefusesFilesOverTheSizeLimit) {
  test::TempFolder dir;
  const std::string path = dir.writeBytes("huge.INI", "");
  std::filesystem::resize_file(path, kMaxInputFileBytes + 1);  // sparse: no disk space taken
  const LineFileRead r = readLineFile(path);
  EXPECT_FALSE(r.opened);
  EXPECT_TRUE(r.tooLarge);
  std::string bytes;
  bool tooLarge = false;
  EXPECT_FALSE(readFileBytes(path, bytes, &tooLarge));
  EXPECT_TRUE(tooLarge);
  EXPECT_FALSE(readFileBytes(dir.file("missing"), bytes, &tooLarge));
  EXPECT_FALSE(tooLarge);
}

// The most memory the process held at once since the last reset, in kB ("VmHWM"); -1 when
// the system does not tell.
long peakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// A file of `head`, then `bytes` filler bytes of `filler`, then `tail`, written a block at a
// time so that the test itself never holds it.
std::string writeHugeFile(const test::TempFolder& dir, const std::string& name, const std::string& head, char filler,
                          std::size_t bytes, const std::string& tail) {
  const std::string path = dir.file(name);
  std::ofstream out(path, std::ios::binary);
  out << head;
  const std::string block(1u << 20, filler);
  for (std::size_t done = 0; done < bytes; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
  out << tail;
  return path;
}

TEST(LineFiles, AHugeLineFileIsReadWithLittleMemory) {
  test::TempFolder dir;
  const std::size_t size = kMaxInputFileBytes - 1024;
  const std::string lineFeeds = writeHugeFile(dir, "feeds.INI", "Scale=1/300\r\n", '\n', size, "");
  const std::string longLine = writeHugeFile(dir, "long.INI", "Column=", 'x', size, "\r\nScale=1/500\r\n");
  const std::string rzk = writeHugeFile(dir, "log.BOR", encodeCp932("RZK Lv305\r\n2000 1.50 粘性土\r\n"), '\n', size,
                                        encodeCp932("2000 4.20 砂質土\r\n"));
  const std::string qxm = writeHugeFile(dir, "log.GAN", "QXM Lv305\r\n", '\n', size, "");
  const std::string memory = writeHugeFile(dir, "KVXEXCH.INI", "", 'x', size, "\r\n");
  const std::string csvFeeds = writeHugeFile(dir, "feeds.csv", "No.,深度(m),A\r\n1,2,3\r\n", '\n', size, "5,6,7\r\n");
  const std::string csvCells = writeHugeFile(dir, "cells.csv", "1,2,3\r\n7,1.5", ',', size, "\r\n8,4,5\r\n");
  const std::string csvBadLines = dir.file("bad.csv");
  {
    std::ofstream out(csvBadLines, std::ios::binary);
    std::string block;
    while (block.size() < (1u << 20)) block += "x,1\n";
    for (std::size_t done = 0; done + block.size() < size; done += block.size()) out << block;
    out << "3,9\n";
  }

  struct Case {
    const char* name;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"settings, line feeds",
       [&] {
         AppSettings s;
         MeasurementRecord r;
         EXPECT_TRUE(readSettings(lineFeeds, s, r).opened);
         EXPECT_EQ(r.scaleDenominator, 300);
       }},
      {"settings, one long line",
       [&] {
         AppSettings s;
         MeasurementRecord r;
         EXPECT_TRUE(readSettings(longLine, s, r).opened);
         EXPECT_EQ(s.stratumTitle, std::string(kMaxLineBytes - 7, 'x'));
         EXPECT_EQ(r.scaleDenominator, 500);  // the line after the cut one is read
       }},
      {"boring log RZK",
       [&] {
         MeasurementRecord r;
         EXPECT_EQ(readStratumFile(rzk, r).kind, StratumFileKind::RzkLv305);
         EXPECT_EQ(r.layerNames[0], "粘性土");
         EXPECT_EQ(r.layerNames[1], "砂質土");
         EXPECT_FLOAT_EQ(r.layerDepths[1], 4.2f);
       }},
      {"boring log QXM",
       [&] {
         MeasurementRecord r;
         EXPECT_EQ(readStratumFile(qxm, r).kind, StratumFileKind::QxmLv305);
       }},
      {"exchange memory",
       [&] {
         MeasurementRecord r;
         ExchangeFields f;
         resetExchangeFields(f, r);
         const ExchangeMemoryRead m = loadExchangeMemoryFile(f, memory);
         EXPECT_TRUE(m.found);
         EXPECT_EQ(f.titleInfo[0].size(), kMaxLineBytes);
       }},
      {"CSV, line feeds",
       [&] {
         MeasurementRecord r;
         r.resetForNew("");
         const TableRead t = readCsvFile(csvFeeds, r);
         EXPECT_EQ(t.takenLines, 3);
         EXPECT_EQ(r.depths[4], 6.0f);
       }},
      {"CSV, one line of millions of cells",
       [&] {
         MeasurementRecord r;
         r.resetForNew("");
         const TableRead t = readCsvFile(csvCells, r);
         EXPECT_EQ(t.badLineCount, 0) << "empty cells past the time columns are no fault";
         EXPECT_EQ(r.depths[6], 1.5f);
         EXPECT_EQ(r.depths[7], 4.0f);
       }},
      {"CSV, millions of bad lines",
       [&] {
         MeasurementRecord r;
         r.resetForNew("");
         const TableRead t = readCsvFile(csvBadLines, r);
         EXPECT_GT(t.badLineCount, 1000000);
         EXPECT_EQ(t.badLines.size(), kBadLinesListed);
         EXPECT_EQ(r.depths[2], 9.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!resetPeak() || peakKb() < 0) GTEST_SKIP() << "the system does not report peak memory";
    const long before = peakKb();
    c.read();
    // Well under the file's 64 MB: a read buffer, one line and what the reader keeps.
    EXPECT_LT(peakKb() - before, 8 * 1024);
  }
}

}  // namespace
}  // namespace kelvora
