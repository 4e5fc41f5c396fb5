/*
 * Pins down how a measurement record is turned into comma-separated, quoted text in code page 932
 * and read back from it, for the KVR003 layout that is written and for the older layouts that are
 * only read. The helpers build small files as UTF-8 text, and openBytes encodes them and reads
 * them into a prepared record. A read is always preceded by clearRecordForLoad, and recountRows
 * follows where a test looks at lastRow. The expectations cover the record's fields as well as the
 * read result: version, completeness, and where and why reading stopped. Further tests cover the
 * linked stratum file, failed writes and characters the encoding cannot hold.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/AppState.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/Codec.h"

namespace kelvora {
namespace {

// The lines a small "KVR003" file holds after the header lines: format, styles and tail.
std::string standardTail(const char* tailLine = "0,\"kΩ･cm\",10\r\n") {
  // Two format lines and ten style lines come before tailLine, so the tail proper starts on the
  // 13th line of this text. Passing "" or a shorter tailLine gives a file that ends early or has
  // the KVR002 form. Only column 1 has 0 as its last style item, the drawn flag.
  std::string t = "0,0,0,0,30\r\n10,1,5,3\r\n";
  for (int c = 0; c < 10; ++c) t += std::string("0,0,2,\"なし\",6,") + (c == 1 ? "0" : "1") + "\r\n";
  return t + tailLine;
}

// lastRow is the index of the last grid row, not a count, so two row lines go with 1. The text is
// not checked for consistency, which lets tests announce more rows than they supply.
std::string kvr(const char* version, int lastRow, const std::string& rows, const std::string& tail,
                const char* link = "\"\",\"\"") {
  return std::string("\"") + version + "\",\"調査\",\"B-1\",30,12.5\r\n\"1/200\",35,30," + std::to_string(lastRow) +
         "\r\n\"2026/10/14\",\"検層\"\r\n\"図名\"\r\n\"記事\"\r\n" + link +
         "\r\n3,999,999,999,999,999,999,999,999,999\r\n\"投入前\",\"投入直後\",\"5分後\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n" +
         rows + tail;
}

const std::string kTwoRows = "4,5,0.5,1,0,0,0,0,0,0,0\r\n4.5,5.5,0.6,1.2,0,0,0,0,0,0,0\r\n";

// Keeps the record together with the read result, so a test can compare what was stored with what
// was reported.
struct Opened {
  MeasurementRecord record;
  MeasurementRead read;
};

// Opens bytes as Open does, starting from the start-up state.
Opened openBytes(const std::string& utf8, const std::string& folder = "") {
  Opened o;
  o.record.applyStartupDefaults();
  o.record.resetForNew("図");
  // These three values act as markers. A layout that lacks the unit, factor or logScale must leave
  // them standing, so seeing "held unit", 7 or 1 after a read shows that the file did not supply
  // them. They are set after resetForNew and before clearRecordForLoad, which has to preserve
  // them.
  o.record.format.resistivityUnit = "held unit";
  o.record.format.conversionFactor = 7;
  o.record.format.logScale = 1;
  o.record.clearRecordForLoad();
  o.read = readMeasurementBytes(encodeCp932(utf8), o.record, folder);
  // Recomputes lastRow from the grid's values, so later checks see where the data ends rather than
  // the number given in the header.
  o.record.recountRows();
  return o;
}

TEST(MeasurementFile, WritesTheCurrentLayoutByteForByte) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  // The line break in the chart name is written as it is inside the quotes, so one item can span
  // two lines of the file.
  rec.resetForNew("地下水検層解析図\r\n二行目");
  rec.surveyName = "調査";
  rec.boringNo = "B-1";
  rec.boringDepth = 30;
  rec.collarElevation = 12.5f;
  rec.testDate = "2026/10/14";
  rec.tester = "検層";
  rec.notes = "記事";
  rec.stratumFilePath = "a.CLM";
  rec.waterLevels[0] = 3;
  rec.waterLevels[1] = -1.25f;
  rec.depths[0] = 4;
  // 12.35 and 0.1 have no exact float form. The expected text has the short decimals, so a writer
  // that printed the stored binary value with more digits would fail here.
  rec.resistivity[0][0] = 12.35f;
  rec.resistivity[0][1] = 0.1f;
  rec.resistivity[0][10] = 99;  // the column clipboard is never saved
  rec.format.depthRange = {1, 2.5f, 30};
  rec.format.columnStyles[2].marker = "○";
  rec.format.columnStyles[2].markerSize = 7.5f;
  rec.recountRows();
  // Spelled out by hand instead of built with kvr, so an error shared by the helper and the writer
  // cannot hide. The water levels that were not set appear as 999, and the single row has index 0
  // in the second line.
  std::string expected =
      "\"KVR003\",\"調査\",\"B-1\",30,12.5\r\n\"1/200\",35,30,0\r\n\"2026/10/14\",\"検層\"\r\n"
      "\"地下水検層解析図\r\n二行目\"\r\n\"記事\"\r\n\"\",\"a.CLM\"\r\n"
      "3,-1.25,999,999,999,999,999,999,999,999\r\n"
      "\"投入前\",\"投入直後\",\"5分後\",\"10分後\",\"15分後\",\"30分後\",\"60分後\",\"90分後\",\"120分後\",\"240分後\"\r\n"
      "4,12.35,0.1,0,0,0,0,0,0,0,0\r\n0,0,1,2.5,30\r\n10,1,5,3\r\n";
  // The colour index each column has after the start-up defaults and the reset. Changing those
  // defaults changes the bytes of a new file and fails this test.
  const int colours[] = {0, 1, 3, 2, 6, 4, 9, 11, 10, 12};
  for (int c = 0; c < 10; ++c) {
    expected += "0," + std::to_string(colours[c]) + ",2,\"" + (c == 2 ? "○\",7.5," : "なし\",6,") +
                (c == 1 ? "0" : "1") + "\r\n";
  }
  expected += "0,\"kΩ･cm\",10\r\n";
  EXPECT_EQ(measurementFileText(rec).text, expected);

  test::TempFolder dir;
  // Set by hand so that the later check proves a successful write clears the flag.
  rec.modified = true;
  const MeasurementWrite w = writeMeasurementFile(dir.file("a.KVX"), rec);
  ASSERT_TRUE(w.write.ok);
  EXPECT_TRUE(w.lossless);
  EXPECT_FALSE(rec.modified);
  EXPECT_EQ(test::readBytes(dir.file("a.KVX")), encodeCp932(expected));
}

TEST(MeasurementFile, RoundTripsEveryFieldOfAFullRecord) {
  MeasurementRecord a;
  a.applyStartupDefaults();
  a.resetForNew("図名一行目\r\n図名二行目");
  // The commas must survive because the text is quoted. The two ASCII quotes cannot stay, as they
  // would end the item; they come back as the full-width ” and are counted in quotesReplaced.
  a.surveyName = "○○地区 調査, \"引用\" なし";
  a.boringNo = "No.12";
  a.boringDepth = 200.25f;
  a.collarElevation = -3.5f;
  a.scaleText = "1/1000";
  a.testDate = "2026/1/2";
  a.tester = "検層 太郎";
  a.notes = "一行目\r\n二行目";
  a.stratumFilePath = "C:\\data\\柱状.CLM";
  for (int c = 0; c < 10; ++c) {
    // Columns 0, 3, 6 and 9 have no water level and the others a negative one, so the marker value
    // and real levels are mixed in one line.
    a.waterLevels[c] = c % 3 == 0 ? noWaterLevel : -0.75f * static_cast<float>(c);
    a.timeLabels[c] = c == 7 ? "" : std::to_string(c * 5) + "分後";
    ColumnStyle& s = a.format.columnStyles[c];
    s = {static_cast<std::int16_t>(c % 3), static_cast<std::int16_t>(14 - c), static_cast<std::int16_t>(c + 1),
         c % 2 ? "▲" : "なし", 4.5f + static_cast<float>(c), static_cast<std::int16_t>(c % 2)};
  }
  for (int r = 0; r < kRowCount; ++r) {
    a.depths[r] = 0.25f * static_cast<float>(r + 1);
    // Mostly values without a short decimal form. They are compared for exact equality after
    // reading, so the written digits must be enough to restore the same float.
    for (int c = 0; c < 10; ++c) a.resistivity[r][c] = 1.0f / static_cast<float>(r + c + 1) + 0.001f * c;
  }
  a.format.plotKind = 2;
  a.format.plotMax = 120;
  a.format.depthRange = {1, 3.75f, 150.5f};
  a.format.depthTicks = {20, 2, 10};
  a.format.legendPosition = 0;
  a.format.leftMargin = -5;
  a.format.bottomMargin = 400;
  a.format.logScale = 1;
  a.format.resistivityUnit = "Ω･m";
  a.format.conversionFactor = 0.01f;
  a.recountRows();
  // Every row is filled, so this also fixes 800 as the highest row index. The test of a header
  // asking for 801 relies on the same limit.
  ASSERT_EQ(a.lastRow, 800);

  test::TempFolder dir;
  const MeasurementWrite w = writeMeasurementFile(dir.file("full.KVX"), a);
  ASSERT_TRUE(w.write.ok);
  EXPECT_EQ(w.quotesReplaced, 2);

  // Starts without the start-up defaults or any of the values of a, so a field that matches
  // afterwards was not simply left over from the record that was written.
  MeasurementRecord b;
  b.clearRecordForLoad();
  const MeasurementRead r = readMeasurementFile(dir.file("full.KVX"), b);
  b.recountRows();
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.version, MeasurementVersion::KVR003);
  EXPECT_EQ(b.surveyName, "○○地区 調査, ”引用” なし");
  EXPECT_EQ(b.boringNo, a.boringNo);
  EXPECT_EQ(b.boringDepth, a.boringDepth);
  EXPECT_EQ(b.collarElevation, a.collarElevation);
  EXPECT_EQ(b.scaleText, a.scaleText);
  EXPECT_EQ(b.testDate, a.testDate);
  EXPECT_EQ(b.tester, a.tester);
  EXPECT_EQ(b.chartName, a.chartName);
  EXPECT_EQ(b.notes, a.notes);
  EXPECT_EQ(b.stratumFilePath, a.stratumFilePath);
  EXPECT_EQ(b.depths, a.depths);
  EXPECT_EQ(b.lastRow, 800);
  EXPECT_EQ(b.rowSpan, 800);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(b.waterLevels[c], a.waterLevels[c]) << c;
    EXPECT_EQ(b.timeLabels[c], a.timeLabels[c]) << c;
    const ColumnStyle &x = a.format.columnStyles[c], &y = b.format.columnStyles[c];
    EXPECT_EQ(y.lineStyle, x.lineStyle);
    EXPECT_EQ(y.colorIndex, x.colorIndex);
    EXPECT_EQ(y.lineWidth, x.lineWidth);
    EXPECT_EQ(y.marker, x.marker);
    EXPECT_EQ(y.markerSize, x.markerSize);
    EXPECT_EQ(y.drawn, x.drawn);
  }
  for (int row = 0; row < kRowCount; ++row)
    for (int c = 0; c < 10; ++c) ASSERT_EQ(b.resistivity[row][c], a.resistivity[row][c]) << row << "," << c;
  EXPECT_EQ(b.format.plotKind, 2);
  EXPECT_EQ(b.format.plotMax, 120);
  EXPECT_EQ(b.format.depthRange, a.format.depthRange);
  EXPECT_EQ(b.format.depthTicks, a.format.depthTicks);
  EXPECT_EQ(b.format.legendPosition, 0);
  EXPECT_EQ(b.format.leftMargin, -5);
  EXPECT_EQ(b.format.bottomMargin, 400);
  EXPECT_EQ(b.format.logScale, 1);
  EXPECT_EQ(b.format.resistivityUnit, "Ω･m");
  EXPECT_EQ(b.format.conversionFactor, 0.01f);
  EXPECT_FALSE(b.modified);
}

TEST(MeasurementFile, AnEmptyGridHasNoRowLinesAndReadsBackEmpty) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("図");
  // recountRows looks for resistivity values, so this depth alone leaves lastRow at -1 and the
  // depth is not written.
  rec.depths[0] = 5;  // a depth without values is outside the data
  rec.recountRows();
  const std::string text = measurementFileText(rec).text;
  // The format line follows the time labels directly, which shows that no row line lies between
  // them.
  EXPECT_NE(text.find("\"240分後\"\r\n0,0,0,0,0\r\n"), std::string::npos);
  Opened o = openBytes(text);
  EXPECT_TRUE(o.read.complete);
  EXPECT_EQ(o.record.lastRow, -1);
  EXPECT_EQ(o.record.depths[0], 0);
}

TEST(MeasurementFile, ReadsEveryOlderLayout) {
  struct Case {
    const char* what;
    std::string text;
    MeasurementVersion version;
    bool complete;
    std::int16_t logScale;
    const char* unit;
    float factor;
    const char* link;
  };
  // For KVR002 the tail is logScale alone, here 1; the unit and the conversion factor are not in
  // that layout.
  const std::string kvr002Tail = standardTail("1\r\n");
  const Case cases[] = {
      {"KVR003", kvr("KVR003", 1, kTwoRows, standardTail()), MeasurementVersion::KVR003, true, 0, "kΩ･cm", 10, ""},
      {"KVR002 ending after logScale", kvr("KVR002", 1, kTwoRows, kvr002Tail), MeasurementVersion::KVR002, true, 1,
       "held unit", 7, ""},
      {"KVR002 with its old exchange block",
       kvr("KVR002", 1, kTwoRows, kvr002Tail + "1,2,3.5\r\n0.5,1.5,\"a\"\r\n1,2,\"b\"\r\n"), MeasurementVersion::KVR002,
       true, 1, "held unit", 7, ""},
      {"KVR002 with a broken old block", kvr("KVR002", 1, kTwoRows, kvr002Tail + "1,x\r\n"),
       MeasurementVersion::KVR002, true, 1, "held unit", 7, ""},
      {"KVR001 ending after its style lines", kvr("KVR001", 1, kTwoRows, standardTail("")),
       MeasurementVersion::KVR001, true, 1, "held unit", 7, "C:\\d\\a.CLM"},
      {"KVR001 with logScale", kvr("KVR001", 1, kTwoRows, standardTail("0\r\n")), MeasurementVersion::KVR001, true, 0,
       "held unit", 7, "C:\\d\\a.CLM"},
      {"KVR001 with an unreadable logScale", kvr("KVR001", 1, kTwoRows, standardTail("\"x\"\r\n")),
       MeasurementVersion::KVR001, true, 1, "held unit", 7, "C:\\d\\a.CLM"},
  };
  // The grid and labels are the same in every case, so the differences lie in the tail and the
  // link. KVR002 ignores whatever follows logScale, even a broken block, and still counts as
  // complete. For KVR001 logScale is optional: when it is absent or unreadable, the held 1 stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool v1 = c.version == MeasurementVersion::KVR001;
    std::string text = c.text;
    // The two link items are filled with a folder and a name for KVR001, and the expected path is
    // both joined: "C:\d" and "\a.CLM" give "C:\d\a.CLM". The "3," in the pattern is the first
    // water level and ties the match to the link line.
    if (v1) {
      const std::string plain = "\"\",\"\"\r\n3,";
      text.replace(text.find(plain), plain.size(), "\"C:\\d\",\"\\a.CLM\"\r\n3,");
    }
    Opened o = openBytes(text);
    EXPECT_EQ(o.read.version, c.version);
    EXPECT_EQ(o.read.complete, c.complete);
    EXPECT_EQ(o.record.lastRow, 1);
    EXPECT_EQ(o.record.resistivity[1][2], 1.2f);
    EXPECT_EQ(o.record.depths[1], 4.5f);
    EXPECT_EQ(o.record.timeLabels[2], "5分後");
    EXPECT_EQ(o.record.timeLabels[3], "");
    EXPECT_EQ(o.record.format.logScale, c.logScale);
    EXPECT_EQ(o.record.format.resistivityUnit, c.unit);
    EXPECT_EQ(o.record.format.conversionFactor, c.factor);
    EXPECT_EQ(o.record.stratumFilePath, c.link);
  }
}

TEST(MeasurementFile, ReadsTheOldestLayoutColumnByColumn) {
  // There is no version item here. The 4 and 3 in the header agree with the data: three lines, one
  // per column, each with a label and four values. Later layouts store one line per depth instead.
  Opened o = openBytes(
      "\"旧調査\",\"B-9\",30,4,3,2.5,2\r\n\"前\",5,5.1,5.2,5.3\r\n\"直後\",0.5,0.6,0.7,0.8\r\n\"5分\",1,2,3,4\r\n");
  ASSERT_TRUE(o.read.complete);
  EXPECT_EQ(o.read.version, MeasurementVersion::Oldest);
  const MeasurementRecord& r = o.record;
  EXPECT_EQ(r.surveyName, "旧調査");
  EXPECT_EQ(r.boringNo, "B-9");
  EXPECT_EQ(r.lastRow, 3);
  // This layout stores no depth per value, so the depths are computed: 29.5 for the first value
  // and 0.25 less for each one after it, down to 28.75 for the fourth.
  EXPECT_EQ(r.depths[0], 29.5f);
  EXPECT_EQ(r.depths[1], 29.25f);
  EXPECT_EQ(r.depths[2], 29.0f);
  EXPECT_EQ(r.depths[3], 28.75f);
  EXPECT_EQ(r.timeLabels[0], "前");
  EXPECT_EQ(r.timeLabels[2], "5分");
  for (int c = 3; c < 10; ++c) {
    EXPECT_EQ(r.timeLabels[c], "") << c;
    for (int row = 0; row <= 3; ++row) EXPECT_EQ(r.resistivity[row][c], 0) << c;
  }
  // Checks that lines become columns: the fourth value of the second line lands in row 3, column
  // 1.
  EXPECT_EQ(r.resistivity[3][1], 0.8f);
  EXPECT_EQ(r.resistivity[2][2], 3);
  EXPECT_EQ(r.waterLevels[0], 2.5f);
  for (int c = 1; c < 10; ++c) EXPECT_EQ(r.waterLevels[c], noWaterLevel) << c;
  EXPECT_EQ(r.format.depthRange, (std::array<float, 3>{0, 0, 30}));
  // openBytes had set 1, so this layout sets logScale to 0 itself, whereas a KVR001 file without
  // the item keeps the held value. The unit is left alone in both.
  EXPECT_EQ(r.format.logScale, 0);
  EXPECT_EQ(r.format.resistivityUnit, "held unit");
}

TEST(MeasurementFile, StopsAtTheFirstItemThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string text;
    ReadStop stop;
    int stopLine;
    MeasurementVersion version;
  };
  std::string badNumber = kvr("KVR003", 1, kTwoRows, standardTail());
  badNumber.replace(badNumber.find("4.5,5.5"), 3, "4x5");
  std::string quotedNumber = kvr("KVR003", 1, kTwoRows, standardTail());
  quotedNumber.replace(quotedNumber.find("12.5"), 4, "\"12.5\"");
  std::string emptyNumber = kvr("KVR003", 1, kTwoRows, standardTail());
  emptyNumber.replace(emptyNumber.find(",35,30"), 6, ",,30");
  const Case cases[] = {
      {"empty file", "", ReadStop::EndOfFile, 1, MeasurementVersion::Unknown},
      {"truncated inside the rows", kvr("KVR003", 1, "4,5,0.5,1,0\r\n", ""), ReadStop::EndOfFile, 10,
       MeasurementVersion::KVR003},
      {"too many rows", kvr("KVR003", 801, "", ""), ReadStop::OutOfRange, 2, MeasurementVersion::KVR003},
      {"a number that is not one", badNumber, ReadStop::NotANumber, 10, MeasurementVersion::KVR003},
      {"a quoted number", quotedNumber, ReadStop::NotANumber, 1, MeasurementVersion::KVR003},
      {"an empty number", emptyNumber, ReadStop::NotANumber, 2, MeasurementVersion::KVR003},
      {"KVR003 without its tail", kvr("KVR003", 1, kTwoRows, standardTail("")), ReadStop::EndOfFile, 23,
       MeasurementVersion::KVR003},
      {"KVR002 without logScale", kvr("KVR002", 1, kTwoRows, standardTail("")), ReadStop::EndOfFile, 23,
       MeasurementVersion::KVR002},
      {"an unknown version reads as the oldest layout", kvr("KVR004", 1, kTwoRows, standardTail()),
       ReadStop::NotANumber, 1, MeasurementVersion::Oldest},
      {"an unclosed quote", "\"KVR003\",\"調査", ReadStop::EndOfFile, 1, MeasurementVersion::KVR003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened o = openBytes(c.text);
    EXPECT_FALSE(o.read.complete);
    EXPECT_EQ(o.read.stop, c.stop);
    EXPECT_EQ(o.read.stopLine, c.stopLine);
    EXPECT_EQ(o.read.version, c.version);
    // Stopping early does not count as an edit of the record.
    EXPECT_FALSE(o.record.modified);
  }
  // What was read before the stop stays; the rest keeps the emptied values.
  Opened o = openBytes(kvr("KVR003", 1, "4,5,0.5,1,0\r\n", ""));
  EXPECT_EQ(o.record.surveyName, "調査");
  EXPECT_EQ(o.record.timeLabels[1], "投入直後");
  // The cut row holds depth 4 and then columns 0 to 3, so column 2 has 1.
  EXPECT_EQ(o.record.resistivity[0][2], 1);
  EXPECT_EQ(o.record.format.legendPosition, 3);
  EXPECT_EQ(o.record.format.resistivityUnit, "held unit");
  // stopItem also counts from 1: 35 header items and 5 of the row were read, so the missing one is
  // number 41.
  EXPECT_EQ(o.read.stopItem, 41);  // five items of row 0 came before the end
}

TEST(MeasurementFile, BytesThatAreNotCodePage932ReadOnAndMarkTheFileAsPartlyRead) {
  std::string bytes = encodeCp932(kvr("KVR003", 1, kTwoRows, standardTail()));
  // Replaces one byte after encoding, because the bad byte must reach the decoder. It becomes
  // U+FFFD, and the items after it still line up.
  bytes.replace(bytes.find("B-1"), 1, "\xFF");
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  const MeasurementRead r = readMeasurementBytes(bytes, rec, "");
  // Nothing stopped the reading, and the last item of the file arrived, yet complete is false
  // because clean is. Callers that look only at stop would miss the damage.
  EXPECT_EQ(r.stop, ReadStop::None);
  EXPECT_FALSE(r.clean);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(rec.boringNo, "\xEF\xBF\xBD-1");
  EXPECT_EQ(rec.format.conversionFactor, 10);
}

TEST(MeasurementFile, FollowsTheStratumLink) {
  test::TempFolder dir;
  std::filesystem::create_directories(dir.file("strata"));
  dir.writeCp932("strata/a.clm", "1.5,\"表土\"\r\n4.2,\"粘性土\"\r\n");
  dir.writeCp932("Beside.CLM", "2,\"砂\"\r\n");
  struct Case {
    const char* what;
    std::string link;
    bool followed;
    float firstDepth;
  };
  // The third case has a folder that does not exist here, so the stratum file is found by its name
  // alone beside the document, ignoring letter case: BESIDE.clm matches Beside.CLM.
  const Case cases[] = {
      {"relative path from the file's folder", "strata/a.clm", true, 1.5f},
      {"absolute path", dir.file("strata/a.clm"), true, 1.5f},
      {"a Windows path whose file lies beside the document, in another case", "D:\\old\\BESIDE.clm", true, 2.0f},
      {"a link that names nothing", "missing.CLM", false, 0.0f},
      {"no link", "", false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = "\"\",\"" + c.link + "\"";
    const std::string path = dir.writeCp932("doc.KVX", kvr("KVR003", 1, kTwoRows, standardTail(), link.c_str()));
    MeasurementRecord rec;
    // A layer left from an earlier document. It must be gone afterwards whether or not the link is
    // followed, so old strata never mix with the new file's.
    rec.setLayer(5, {9.0f, "残り"});
    rec.clearRecordForLoad();
    const MeasurementRead r = readMeasurementFile(path, rec);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.stratumLinkFollowed, c.followed);
    // The link is kept as written in the file, even when the stratum file was found elsewhere or
    // not at all.
    EXPECT_EQ(rec.stratumFilePath, c.link);
    EXPECT_EQ(rec.layerDepths[0], c.firstDepth);
    EXPECT_EQ(rec.layerDepths[5], 0);
  }
  // A file read only in part does not follow its link.
  const std::string partial =
      dir.writeCp932("part.KVX", kvr("KVR003", 1, kTwoRows, standardTail(""), "\"\",\"strata/a.clm\""));
  // The same link is followed in the first case above; here the missing tail makes the read
  // incomplete, and the layers stay empty.
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  EXPECT_FALSE(readMeasurementFile(partial, rec).stratumLinkFollowed);
  EXPECT_EQ(rec.layerDepths[0], 0);
}

TEST(MeasurementFile, AFailedWriteKeepsThePreviousFileAndTheModifiedFlag) {
  test::TempFolder dir;
  MeasurementRecord rec;
  rec.modified = true;
  // The parent folders do not exist and are not created, so the write fails with a reason and the
  // record stays marked as modified.
  const MeasurementWrite w = writeMeasurementFile(dir.file("no/such/folder/a.KVX"), rec);
  EXPECT_FALSE(w.write.ok);
  EXPECT_FALSE(w.write.reason.empty());
  EXPECT_TRUE(rec.modified);
  // A target that is a folder is not replaced.
  std::filesystem::create_directories(dir.file("taken.KVX"));
  EXPECT_FALSE(writeMeasurementFile(dir.file("taken.KVX"), rec).write.ok);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.KVX")));
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The one entry is the folder taken.KVX. A leftover temporary file, or a created "no" folder,
  // would raise the count.
  EXPECT_EQ(entries, 1);
}

TEST(MeasurementFile, ReportsCharactersTheFileCannotHold) {
  MeasurementRecord rec;
  // The first character does not exist in code page 932 and comes back as a single "?". The write
  // still succeeds, so lossless is the caller's only sign of that loss; the replaced quotes are
  // counted separately.
  rec.surveyName = "𠮷野家 \"本店\"";
  test::TempFolder dir;
  const MeasurementWrite w = writeMeasurementFile(dir.file("a.KVX"), rec);
  ASSERT_TRUE(w.write.ok);
  EXPECT_FALSE(w.lossless);
  EXPECT_EQ(w.quotesReplaced, 2);
  MeasurementRecord back;
  back.clearRecordForLoad();
  readMeasurementFile(dir.file("a.KVX"), back);
  EXPECT_EQ(back.surveyName, "?野家 ”本店”");
}

TEST(MeasurementFile, TheSampleSurveyOpensWholeWithItsStrata) {
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  // The sample needs its stratum file to stay where its link can find it, since the test expects
  // the link to be followed.
  const MeasurementRead r = readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", rec);
  rec.recountRows();
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.stratumLinkFollowed);
  // An index again, so the sample has rows 0 to 53.
  EXPECT_EQ(rec.lastRow, 53);
  EXPECT_EQ(rec.layerNames[0], "表土");
  // Written back, it is the same bytes.
  EXPECT_EQ(encodeCp932(measurementFileText(rec).text),
            test::readBytes(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX"));
}

}  // namespace
}  // namespace kelvora
