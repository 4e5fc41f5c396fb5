// The exchange fields, their memory file and the JGS 1317 data sheet, checked on the bytes
// written. Every data sheet a test writes is also parsed by xmllint.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/exchange/ExchangeFields.h"
#include "core/exchange/ExchangeXml.h"
#include "core/record/FixedTables.h"
#include "core/record/MeasurementRecord.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, made on construction and removed with its contents on
// destruction. Pass it by reference: a copy would delete the folder when the copy goes out of
// scope.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    // The random number keeps test processes running side by side apart, and the counter keeps the
    // folders of one process apart. Should the name exist all the same, the old folder is emptied
    // first.
    path_ = fs::temp_directory_path() /
            ("kelvora-exchange-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program, so a folder that cannot be removed is simply left behind.
    fs::remove_all(path_, ec);
  }
  // Joins the name to the folder and creates nothing, which is how the tests for failed writes get
  // a path inside a folder that does not exist.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a function
// that returns one. After a failed read the caller goes on with whatever bytes were read.
std::string readBytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(readFileBytes(path, bytes)) << path;
  return bytes;
}

// A failed ASSERT leaves this helper but not the test that called it; the test is marked as failed
// and continues.
void writeBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(writeFileAtomically(path, bytes).ok) << path;
}

// xmllint refuses the vendor extensions of code page 932 under "Shift_JIS"; the copy it checks
// declares the encoding by its other name.
bool wellFormed(const TempFolder& tmp, const std::string& bytes) {
  // Where the tools do not run the check passes without looking at the bytes, so a pass there says
  // nothing about the sheet's form.
  if (!test::checkingToolsRun()) return true;  // the Linux build parses the same bytes
  std::string copy = bytes;
  const std::string from = R"(encoding="Shift_JIS")";
  const auto at = copy.find(from);
  // A sheet without the expected encoding declaration fails here, before xmllint is started.
  if (at == std::string::npos) return false;
  copy.replace(at, from.size(), R"(encoding="Windows-31J")");
  const std::string path = tmp.file("lint.xml");
  writeFileAtomically(path, copy);
  // Without a validation option xmllint checks that the text is well formed, not that it follows
  // the DTD named in its DOCTYPE. The exit status decides; the messages are thrown away.
  const std::string command = "xmllint --noout --nonet '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The worked record: labels in columns 0..3, resistivities in the record's unit, factor 10; the
// water level falls from 5.00 m before the test to 5.20 m at its last time column, so the two
// levels of the data sheet cannot be written from one another.
MeasurementRecord workedRecord() {
  MeasurementRecord rec;
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = "○○地区調査";
  rec.boringNo = "B-1";
  rec.boringDepth = 30.0f;
  rec.collarElevation = 12.5f;
  rec.testDate = "2007/4/3";
  rec.tester = "検層 太郎";
  // Columns 0 and 1 are the readings before and just after the injection; the elapsed times start
  // at column 2.
  rec.timeLabels = {"投入前", "投入直後", "5分後", "10分後", "", "", "", "", "", "", ""};
  rec.waterLevels.fill(noWaterLevel);
  rec.waterLevels[0] = 5.0f;
  rec.waterLevels[3] = 5.2f;
  rec.depths[0] = 1.5f;
  // Four values are given, so the columns from 4 on stay 0, which counts as not measured. The
  // tests for empty cells rely on that.
  rec.resistivity[0] = {12.3f, 2.1f, 3.4f, 4.0f};
  rec.depths[1] = 2.0f;
  rec.resistivity[1] = {11.0f, 2.0f, 2.5f, 3.25f};
  // The index of the last data row, counted from 0, so 1 means two rows. It is set by hand here
  // and has to be changed together with the rows.
  rec.lastRow = 1;
  // The sheet shows resistivity times this factor: 12.3 in the record becomes 123.00.
  rec.format.conversionFactor = 10.0f;
  return rec;
}

// Copies the defaults out of the record as it stands at the call. A change made to the record
// afterwards does not reach these fields, so make it first when the fields should follow it.
ExchangeFields fieldsFor(const MeasurementRecord& rec) {
  ExchangeFields f;
  resetExchangeFields(f, rec);
  return f;
}

struct Written {
  std::string bytes;  // as on disk
  std::string text;   // decoded
  std::vector<std::string> lines;
};

// Writes the sheet, reads it back from disk, has xmllint parse it and decodes it from code page
// 932. The file name is fixed, so a second call with the same folder replaces the first sheet. The
// checks in here do not stop the test; a failed write shows up again in the caller's comparisons.
Written writeSheet(const TempFolder& tmp, const MeasurementRecord& rec, const ExchangeFields& f) {
  Written w;
  const std::string path = tmp.file("TS001001.XML");
  const ExchangeXmlWrite result = writeExchangeXml(path, rec, f);
  EXPECT_TRUE(result.write.ok) << result.write.reason;
  w.bytes = readBytes(path);
  EXPECT_TRUE(wellFormed(tmp, w.bytes)) << "xmllint rejects the data sheet";
  w.text = decodeCp932(w.bytes);
  w.lines = splitLines(w.text);
  return w;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, going on behind the match just found. The part must not be
// empty: the search would then find the same place again without end.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Compares a complete sheet with its expected bytes, so the order of the elements, the
// indentation, the line ends and the encoding count as much as the values do.
TEST(ExchangeXml, WorkedRecordByteForByte) {
  TempFolder tmp;
  const MeasurementRecord rec = workedRecord();
  ExchangeFields f = fieldsFor(rec);
  f.titleInfo[1] = "国土交通省";
  // Indices 3 to 5 hold the latitude in degrees, minutes and seconds, 6 to 8 the longitude. The
  // sheet writes the longitude first, so a mix-up of the two groups shows.
  f.titleInfo[3] = "35";
  f.titleInfo[4] = "41";
  f.titleInfo[5] = "22.1234";
  f.titleInfo[6] = "139";
  f.titleInfo[7] = "45";
  f.titleInfo[8] = "57.0000";
  f.titleInfo[9] = "1,000分の1地形図を0.1mm単位で読み取り";
  f.titleInfo[14] = "sketch.jpg";
  // Every condition of the test its own value, so none can be written from its neighbour.
  f.testInfo[2] = "1.00";
  // Index 4, the inner pipe diameter, is not set here and keeps its default of 0.040.
  f.testInfo[3] = "29.50";
  f.testInfo[5] = "14.5";
  f.testInfo[6] = "3.0";
  f.testInfo[7] = "1.2";
  f.testInfo[8] = "9:30";
  f.testInfo[9] = "11:45";
  f.testInfo[10] = "晴れ";
  // Derived values in this text: the effective depth is 30.00 - 5.00 = 25.00, and the water volume
  // is π × 0.020² × 25.00 = 0.0314. Levels and record depths are below ground and carry a minus
  // sign. A change is the reading less the one just after injection, 34.00 - 21.00 = 13.00, not
  // the difference from the reading before it. The start and end dates both come from the single
  // test date, and the codes 02, 1 and 0 are the leading parts of the default code choices.
  const char* expected =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
      "<!DOCTYPE トレーサーによる地下水流動層検層データシート情報 SYSTEM \"B1317_02.DTD\">\r\n"
      "<トレーサーによる地下水流動層検層データシート情報 DTD_version=\"02\">\r\n"
      "\r\n"
      "  <標題情報 DTD_version=\"02\">\r\n"
      "    <試験コード>B1317</試験コード>\r\n"
      "    <試験名称>トレーサーによる地下水流動層検層</試験名称>\r\n"
      "    <規格番号></規格番号>\r\n"
      "    <基準番号>JGS 1317-2003</基準番号>\r\n"
      "    <調査件名>○○地区調査</調査件名>\r\n"
      "    <試験開始年月日>2007-04-03</試験開始年月日>\r\n"
      "    <試験終了年月日>2007-04-03</試験終了年月日>\r\n"
      "    <試験者>検層 太郎</試験者>\r\n"
      "    <調査業者名>Kelvora 地下水検層解析</調査業者名>\r\n"
      "    <発注機関名称>国土交通省</発注機関名称>\r\n"
      "    <位置情報>\r\n"
      "      <地点名>B-1</地点名>\r\n"
      "      <フォルダ名></フォルダ名>\r\n"
      "      <経度>\r\n"
      "        <経度_度>139</経度_度>\r\n"
      "        <経度_分>45</経度_分>\r\n"
      "        <経度_秒>57.0000</経度_秒>\r\n"
      "      </経度>\r\n"
      "      <緯度>\r\n"
      "        <緯度_度>35</緯度_度>\r\n"
      "        <緯度_分>41</緯度_分>\r\n"
      "        <緯度_秒>22.1234</緯度_秒>\r\n"
      "      </緯度>\r\n"
      "      <経緯度取得方法>\r\n"
      "        <経緯度取得方法_コード>02</経緯度取得方法_コード>\r\n"
      "        <経緯度取得方法_説明>1,000分の1地形図を0.1mm単位で読み取り</経緯度取得方法_説明>\r\n"
      "      </経緯度取得方法>\r\n"
      "      <経緯度読取精度>1</経緯度読取精度>\r\n"
      "      <測地系>0</測地系>\r\n"
      "      <標高>12.50</標高>\r\n"
      "      <上端深度>1.50</上端深度>\r\n"
      "      <下端深度>2.00</下端深度>\r\n"
      "    </位置情報>\r\n"
      "  </標題情報>\r\n"
      "\r\n"
      "  <試験情報>\r\n"
      "    <電気抵抗測定>\r\n"
      "      <電気抵抗測定_試験条件>\r\n"
      "        <電気抵抗測定_ボーリング掘進長>30.00</電気抵抗測定_ボーリング掘進長>\r\n"
      "        <電気抵抗測定_孔内水位_検層前>-5.00</電気抵抗測定_孔内水位_検層前>\r\n"
      "        <電気抵抗測定_孔内水位_検層後>-5.20</電気抵抗測定_孔内水位_検層後>\r\n"
      "        <電気抵抗測定_有効水深>25.00</電気抵抗測定_有効水深>\r\n"
      "        <電気抵抗測定_ストレーナー区間>\r\n"
      "          <電気抵抗測定_ストレーナー区間_上端深度>1.00</電気抵抗測定_ストレーナー区間_上端深度>\r\n"
      "          <電気抵抗測定_ストレーナー区間_下端深度>29.50</電気抵抗測定_ストレーナー区間_下端深度>\r\n"
      "        </電気抵抗測定_ストレーナー区間>\r\n"
      "        <電気抵抗測定_塩ビ管内径>0.040</電気抵抗測定_塩ビ管内径>\r\n"
      "        <電気抵抗測定_水の体積>0.0314</電気抵抗測定_水の体積>\r\n"
      "        <電気抵抗測定_水温>14.5</電気抵抗測定_水温>\r\n"
      "        <電気抵抗測定_食塩濃度>3.0</電気抵抗測定_食塩濃度>\r\n"
      "        <電気抵抗測定_食塩投入量>1.2</電気抵抗測定_食塩投入量>\r\n"
      "        <電気抵抗測定_天候>晴れ</電気抵抗測定_天候>\r\n"
      "        <電気抵抗測定_測定開始時間>9:30</電気抵抗測定_測定開始時間>\r\n"
      "        <電気抵抗測定_測定終了時間>11:45</電気抵抗測定_測定終了時間>\r\n"
      "      </電気抵抗測定_試験条件>\r\n"
      "      <電気抵抗測定_測定記録>\r\n"
      "        <電気抵抗測定_測定番号>1</電気抵抗測定_測定番号>\r\n"
      "        <電気抵抗測定_深度>-1.50</電気抵抗測定_深度>\r\n"
      "        <電気抵抗測定_投入前測定値>123.00</電気抵抗測定_投入前測定値>\r\n"
      "        <電気抵抗測定_投入直後測定値>21.00</電気抵抗測定_投入直後測定値>\r\n"
      "        <電気抵抗測定_測定_測定>\r\n"
      "          <電気抵抗測定_測定_測定_経過時間>5</電気抵抗測定_測定_測定_経過時間>\r\n"
      "          <電気抵抗測定_測定_測定_測定値>34.00</電気抵抗測定_測定_測定_測定値>\r\n"
      "          <電気抵抗測定_測定_測定_変化量>13.00</電気抵抗測定_測定_測定_変化量>\r\n"
      "        </電気抵抗測定_測定_測定>\r\n"
      "        <電気抵抗測定_測定_測定>\r\n"
      "          <電気抵抗測定_測定_測定_経過時間>10</電気抵抗測定_測定_測定_経過時間>\r\n"
      "          <電気抵抗測定_測定_測定_測定値>40.00</電気抵抗測定_測定_測定_測定値>\r\n"
      "          <電気抵抗測定_測定_測定_変化量>19.00</電気抵抗測定_測定_測定_変化量>\r\n"
      "        </電気抵抗測定_測定_測定>\r\n"
      "      </電気抵抗測定_測定記録>\r\n"
      "      <電気抵抗測定_測定記録>\r\n"
      "        <電気抵抗測定_測定番号>2</電気抵抗測定_測定番号>\r\n"
      "        <電気抵抗測定_深度>-2.00</電気抵抗測定_深度>\r\n"
      "        <電気抵抗測定_投入前測定値>110.00</電気抵抗測定_投入前測定値>\r\n"
      "        <電気抵抗測定_投入直後測定値>20.00</電気抵抗測定_投入直後測定値>\r\n"
      "        <電気抵抗測定_測定_測定>\r\n"
      "          <電気抵抗測定_測定_測定_経過時間>5</電気抵抗測定_測定_測定_経過時間>\r\n"
      "          <電気抵抗測定_測定_測定_測定値>25.00</電気抵抗測定_測定_測定_測定値>\r\n"
      "          <電気抵抗測定_測定_測定_変化量>5.00</電気抵抗測定_測定_測定_変化量>\r\n"
      "        </電気抵抗測定_測定_測定>\r\n"
      "        <電気抵抗測定_測定_測定>\r\n"
      "          <電気抵抗測定_測定_測定_経過時間>10</電気抵抗測定_測定_測定_経過時間>\r\n"
      "          <電気抵抗測定_測定_測定_測定値>32.50</電気抵抗測定_測定_測定_測定値>\r\n"
      "          <電気抵抗測定_測定_測定_変化量>12.50</電気抵抗測定_測定_測定_変化量>\r\n"
      "        </電気抵抗測定_測定_測定>\r\n"
      "      </電気抵抗測定_測定記録>\r\n"
      "    </電気抵抗測定>\r\n"
      "  </試験情報>\r\n"
      "\r\n"
      "</トレーサーによる地下水流動層検層データシート情報>\r\n";
  const Written w = writeSheet(tmp, rec, f);
  // The expected text is encoded rather than the file decoded, so a byte that decodes to the right
  // character but is not what the encoder gives would still be noticed.
  EXPECT_EQ(w.bytes, encodeCp932(expected));
  EXPECT_FALSE(contains(w.text, "sketch.jpg")) << "the sketch file is remembered, not written";
}

// The records of a grid typed from deep to shallow run from the shallow end, numbered from 1.
TEST(ExchangeXml, RowsRunFromShallowToDeep) {
  TempFolder tmp;
  struct Case {
    const char* name;
    std::vector<float> depths;
    const char* top;
    const char* bottom;
    std::vector<std::string> recordDepths;  // in the order written
  };
  // The top and bottom depths are the smallest and the largest depth, whichever end the grid was
  // typed from. The record depths carry the minus sign; the top and bottom do not.
  const std::vector<Case> cases = {
      {"typed shallow to deep", {1.5f, 2.0f, 2.5f}, "1.50", "2.50", {"-1.50", "-2.00", "-2.50"}},
      {"typed deep to shallow", {12.5f, 12.0f, 11.5f}, "11.50", "12.50", {"-11.50", "-12.00", "-12.50"}},
      {"one row", {7.25f}, "7.25", "7.25", {"-7.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementRecord rec = workedRecord();
    for (std::size_t r = 0; r < c.depths.size(); ++r) {
      rec.depths[r] = c.depths[r];
      rec.resistivity[r] = {static_cast<float>(r + 1), 1.0f, 1.0f, 1.0f};
    }
    // In the one-row case the worked record's second row is still in the grid. The last row index
    // of 0 is what keeps it out of the sheet.
    rec.lastRow = static_cast<std::int16_t>(c.depths.size() - 1);
    const Written w = writeSheet(tmp, rec, fieldsFor(rec));
    EXPECT_TRUE(contains(w.text, std::string("<上端深度>") + c.top + "</上端深度>"));
    EXPECT_TRUE(contains(w.text, std::string("<下端深度>") + c.bottom + "</下端深度>"));
    std::vector<std::string> depths;
    std::vector<std::string> numbers;
    for (const auto& line : w.lines) {
      const std::string tag = "<電気抵抗測定_深度>";
      // The value is cut out between the opening tag and the next closing tag on the same line, so
      // this works for elements written on one line: \"-1.50\" comes from between the two tags of
      // the depth.
      if (auto at = line.find(tag); at != std::string::npos)
        depths.push_back(line.substr(at + tag.size(), line.find("</") - at - tag.size()));
      const std::string num = "<電気抵抗測定_測定番号>";
      if (auto at = line.find(num); at != std::string::npos)
        numbers.push_back(line.substr(at + num.size(), line.find("</") - at - num.size()));
    }
    EXPECT_EQ(depths, c.recordDepths);
    std::vector<std::string> expectedNumbers;
    // The numbers follow the order written, not the rows of the grid: with a grid typed from deep
    // to shallow, number 1 is its last row.
    for (std::size_t i = 1; i <= c.recordDepths.size(); ++i) expectedNumbers.push_back(std::to_string(i));
    EXPECT_EQ(numbers, expectedNumbers);
  }
}

// Columns 2 to the last labelled column among 3..9 are the elapsed-time blocks.
TEST(ExchangeXml, ElapsedTimeBlocksFollowTheLabels) {
  TempFolder tmp;
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // columns 0..
    std::vector<std::string> elapsed;
  };
  // With labels ending at column 2, no label is found in columns 3 to 9 and no block is written,
  // not even for column 2. A column without a label, or with one that holds no number, keeps its
  // block and gets the time 0, so the blocks stay in step with the columns. Ten labels give
  // columns 2 to 9, eight blocks.
  const std::vector<Case> cases = {
      {"labels only to column 2", {"投入前", "投入直後", "5分後"}, {}},
      {"labels to column 5", {"投入前", "投入直後", "5分後", "10分後", "15分後", "30分後"}, {"5", "10", "15", "30"}},
      {"an empty label in between", {"投入前", "投入直後", "5分後", "", "20分後"}, {"5", "0", "20"}},
      {"a label without a number", {"投入前", "投入直後", "翌日", "120分後"}, {"0", "120"}},
      {"all ten", {"投入前", "投入直後", "5分後", "10分後", "15分後", "30分後", "60分後", "90分後", "120分後", "240分後"},
       {"5", "10", "15", "30", "60", "90", "120", "240"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementRecord rec = workedRecord();
    // The worked record has a label in column 3. Left in place, it would add blocks to the case
    // whose labels end at column 2.
    rec.timeLabels.fill("");
    for (std::size_t i = 0; i < c.labels.size(); ++i) rec.timeLabels[i] = c.labels[i];
    const Written w = writeSheet(tmp, rec, fieldsFor(rec));
    std::vector<std::string> elapsed;
    // Times are collected between number 1 and the end of that record, since the second record
    // repeats them.
    bool inFirstRecord = false;
    for (const auto& line : w.lines) {
      if (contains(line, "<電気抵抗測定_測定番号>1<")) inFirstRecord = true;
      if (contains(line, "</電気抵抗測定_測定記録>")) inFirstRecord = false;
      const std::string tag = "<電気抵抗測定_測定_測定_経過時間>";
      if (auto at = line.find(tag); inFirstRecord && at != std::string::npos)
        elapsed.push_back(line.substr(at + tag.size(), line.find("</") - at - tag.size()));
    }
    EXPECT_EQ(elapsed, c.elapsed);
    // The worked record has two rows, hence twice the blocks. The closing bracket in the tag keeps
    // the longer element names, such as that of the elapsed time, out of the count.
    EXPECT_EQ(occurrences(w.text, "<電気抵抗測定_測定_測定>"), 2 * c.elapsed.size());
    // The reading just after injection is written once for a row even when no elapsed-time block
    // follows it.
    EXPECT_EQ(occurrences(w.text, "<電気抵抗測定_投入直後測定値>"), 2u);
  }
}

TEST(ExchangeXml, LocalCoordinateBlocksOnlyForFilledValues) {
  TempFolder tmp;
  struct Case {
    const char* x;
    const char* y;
    const char* dl;
    const char* expected;  // the blocks, joined
  };
  // Indices 11, 12 and 13 become blocks defined as X, Y and D.L., in that order. A blank one
  // leaves out its whole block rather than writing an empty coordinate.
  const Case cases[] = {
      {"", "", "", ""},
      {"-12345.678", "", "10.50",
       "      <ローカル座標>\r\n        <座標定義>X</座標定義>\r\n        <座標>-12345.678</座標>\r\n      </ローカル座標>\r\n"
       "      <ローカル座標>\r\n        <座標定義>D.L.</座標定義>\r\n        <座標>10.50</座標>\r\n      </ローカル座標>\r\n"},
      {"", "250.000", "",
       "      <ローカル座標>\r\n        <座標定義>Y</座標定義>\r\n        <座標>250.000</座標>\r\n      </ローカル座標>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "|" + c.y + "|" + c.dl);
    const MeasurementRecord rec = workedRecord();
    ExchangeFields f = fieldsFor(rec);
    f.titleInfo[11] = c.x;
    f.titleInfo[12] = c.y;
    f.titleInfo[13] = c.dl;
    const Written w = writeSheet(tmp, rec, f);
    // The blocks are looked for together with their neighbours on both sides. That way the case
    // without values also proves that nothing stands between the elevation and the top depth.
    const std::string before = "      <標高>12.50</標高>\r\n";
    const std::string after = "      <上端深度>";
    EXPECT_TRUE(contains(w.text, before + c.expected + after)) << w.text;
  }
}

TEST(ExchangeXml, CommentOnlyWithNotes) {
  TempFolder tmp;
  const std::string root = "</トレーサーによる地下水流動層検層データシート情報>\r\n";
  struct Case {
    const char* notes;
    std::string ending;
  };
  // Without notes the element is missing altogether, together with its blank line; the root's end
  // tag then follows the test information directly.
  const Case cases[] = {
      {"", "  </試験情報>\r\n\r\n" + root},
      {"孔内洗浄後に測定", "  </試験情報>\r\n\r\n  <コメント>孔内洗浄後に測定</コメント>\r\n\r\n" + root},
      // Line breaks inside the notes stay line breaks of the file, CR LF whatever was typed.
      {"一行目\r\n二行目\n三行目", "  <コメント>一行目\r\n二行目\r\n三行目</コメント>\r\n\r\n" + root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notes);
    MeasurementRecord rec = workedRecord();
    rec.notes = c.notes;
    const Written w = writeSheet(tmp, rec, fieldsFor(rec));
    // Guards the subtraction in the next line: for a text shorter than the ending it would wrap
    // round to a huge position and substr would throw.
    ASSERT_GE(w.text.size(), c.ending.size());
    EXPECT_EQ(w.text.substr(w.text.size() - c.ending.size()), c.ending);
  }
}

// A text longer than the slices the document is made in: a line break, a character and markup
// across the slices' ends come out as in a short text, in the file written as the document is
// made and in the document's bytes alike; a character a check refuses counts however far in.
TEST(ExchangeXml, ALongTextIsWrittenAndCheckedAsAShortOne) {
  TempFolder tmp;
  // The lengths below are counted in bytes. The 65535 letters a put the CR in the last byte of the
  // first 64 KiB and the LF in the first byte of the next.
  constexpr std::size_t kSlice = 64 * 1024;
  std::string notes = std::string(kSlice - 1, 'a') + "\r\n";  // CR LF across the first slice's end
  notes += std::string(2 * kSlice - notes.size(), 'b') + "水";  // a character across the second's
  // Six bytes follow the padding: an ampersand, a lone CR, a control character, a less-than sign,
  // a lone LF and a greater-than sign. The 6 cut off in the lines below is this count and has to
  // change with it.
  notes += std::string(3 * kSlice - notes.size(), 'c') + "&\r\x01<\n>";
  // What should come of the six bytes: the three markup characters are escaped, the lone CR and
  // the lone LF each become CR LF, and the control character disappears.
  const std::string written = notes.substr(0, notes.size() - 6) + "&amp;\r\n&lt;\r\n&gt;";
  MeasurementRecord rec = workedRecord();
  rec.notes = notes;
  const ExchangeFields f = fieldsFor(rec);
  const Written w = writeSheet(tmp, rec, f);
  const std::string ending = "  <コメント>" + written + "</コメント>\r\n\r\n</トレーサーによる地下水流動層検層データシート情報>\r\n";
  ASSERT_GE(w.text.size(), ending.size());
  // Compared inside EXPECT_TRUE, so a failure does not print two texts of nearly 200 KB.
  EXPECT_TRUE(w.text.substr(w.text.size() - ending.size()) == ending);
  // Starts as false so that the call has to set it. It ends as true although a control character
  // was dropped: leaving one out does not count as a loss.
  bool lossless = false;
  EXPECT_TRUE(exchangeXmlBytes(rec, f, &lossless) == w.bytes);
  EXPECT_TRUE(lossless);

  using S = SheetField::Source;
  const std::string deliverable = notes.substr(0, notes.size() - 6);  // without the markup and control character
  rec.notes = deliverable;
  EXPECT_TRUE(undeliverableFields(rec, f).empty());
  EXPECT_TRUE(unencodableSheetFields(rec, f).empty());
  // Half-width katakana exist in code page 932, so the sheet can be written, but they are not
  // allowed in a delivery. The character added further down is not in the code page at all and
  // fails both checks.
  rec.notes = deliverable + "ｶ";
  EXPECT_EQ(undeliverableFields(rec, f), (std::vector<SheetField>{{S::Notes, 0}}));
  EXPECT_TRUE(unencodableSheetFields(rec, f).empty());
  rec.notes = deliverable + "𠮷";
  EXPECT_EQ(undeliverableFields(rec, f), (std::vector<SheetField>{{S::Notes, 0}}));
  EXPECT_EQ(unencodableSheetFields(rec, f), (std::vector<SheetField>{{S::Notes, 0}}));
}

TEST(ExchangeXml, MarkupCharactersAreEscapedInEveryValue) {
  TempFolder tmp;
  MeasurementRecord rec = workedRecord();
  rec.surveyName = "A&B <試験> 業務";
  rec.tester = "R&D";
  rec.notes = "水位>GL";
  ExchangeFields f = fieldsFor(rec);
  f.titleInfo[0] = "株式会社<地質>";
  f.titleInfo[11] = "1&2";
  f.titleInfo[15] = "No.1&2";
  f.testInfo[10] = "晴れ>曇り";
  const Written w = writeSheet(tmp, rec, f);
  // The values come from the record as well as from both groups of fields. The place name shows
  // that title field 15 is what the sheet writes there, not the record's own boring number, which
  // is still B-1.
  for (const char* part : {"<調査件名>A&amp;B &lt;試験&gt; 業務</調査件名>", "<試験者>R&amp;D</試験者>",
                           "<調査業者名>株式会社&lt;地質&gt;</調査業者名>", "<座標>1&amp;2</座標>",
                           "<地点名>No.1&amp;2</地点名>", "<電気抵抗測定_天候>晴れ&gt;曇り</電気抵抗測定_天候>",
                           "<コメント>水位&gt;GL</コメント>"})
    EXPECT_TRUE(contains(w.text, part)) << part;
}

TEST(ExchangeXml, TestDatesAsDeliveredWhenTheyReadAsDates) {
  TempFolder tmp;
  // A full date in either notation is rewritten with dashes and padded to two digits. A text that
  // lacks the day, or names one the calendar does not have, such as 30 February, is written just
  // as typed instead of being corrected or dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"2007/4/3", "2007-04-03"},
      {"2026/10/14", "2026-10-14"},
      {"2007年4月3日", "2007-04-03"},
      {"平成19年4月", "平成19年4月"},
      {"2007/2/30", "2007/2/30"},
      {"", ""},
  };
  for (const auto& [typed, written] : cases) {
    MeasurementRecord rec = workedRecord();
    rec.testDate = typed;
    const Written w = writeSheet(tmp, rec, fieldsFor(rec));
    EXPECT_TRUE(contains(w.text, std::string("<試験開始年月日>") + written + "</試験開始年月日>")) << typed;
    EXPECT_TRUE(contains(w.text, std::string("<試験終了年月日>") + written + "</試験終了年月日>")) << typed;
  }
}

// Follows the derived values from the record into the sheet. The volume is π × (diameter / 2)² ×
// effective depth: 0.1 m across and 17.50 m deep gives 0.1374.
TEST(ExchangeXml, WaterDepthVolumeAndConversion) {
  TempFolder tmp;
  struct Case {
    const char* name;
    float boringDepth;
    float level0;
    const char* diameter;
    float factor;
    const char* effective;
    const char* volume;
    const char* before;  // 投入前 of the first record (12.3 in the record's unit)
    const char* change;  // 変化量 of its first block ((3.4 - 2.1) × factor)
  };
  // A level above ground is negative and lengthens the column: 10 - (-0.5) = 10.50. A diameter is
  // read as far as it is a number, so \"0.040m\" counts as 0.040 and a text that starts with
  // another character as 0. Without a level before the test, depth and volume are left blank, not
  // 0. A factor of 0 is applied as it is and turns the readings into 0.00.
  const Case cases[] = {
      {"worked", 30.0f, 5.0f, "0.040", 10.0f, "25.00", "0.0314", "123.00", "13.00"},
      {"wider pipe", 20.0f, 2.5f, "0.1", 10.0f, "17.50", "0.1374", "123.00", "13.00"},
      {"diameter with a unit", 30.0f, 5.0f, "0.040m", 10.0f, "25.00", "0.0314", "123.00", "13.00"},
      {"diameter not a number", 30.0f, 5.0f, "約4cm", 10.0f, "25.00", "0.0000", "123.00", "13.00"},
      {"level above ground", 10.0f, -0.5f, "0.050", 1.0f, "10.50", "0.0206", "12.30", "1.30"},
      {"no water level", 30.0f, noWaterLevel, "0.040", 10.0f, "", "", "123.00", "13.00"},
      {"factor 0", 30.0f, 5.0f, "0.040", 0.0f, "25.00", "0.0314", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementRecord rec = workedRecord();
    rec.boringDepth = c.boringDepth;
    rec.waterLevels[0] = c.level0;
    rec.format.conversionFactor = c.factor;
    ExchangeFields f = fieldsFor(rec);
    f.testInfo[4] = c.diameter;
    const Written w = writeSheet(tmp, rec, f);
    // The closing \"</\" belongs to the search: it makes the whole value match, so an expected
    // blank is not satisfied by a number.
    EXPECT_TRUE(contains(w.text, std::string("<電気抵抗測定_有効水深>") + c.effective + "</"));
    EXPECT_TRUE(contains(w.text, std::string("<電気抵抗測定_水の体積>") + c.volume + "</"));
    // The diameter is written as typed, unit included, even where the calculation could read
    // nothing from it.
    EXPECT_TRUE(contains(w.text, std::string("<電気抵抗測定_塩ビ管内径>") + c.diameter + "</"));
    EXPECT_TRUE(contains(w.text, std::string("<電気抵抗測定_投入前測定値>") + c.before + "</"));
    EXPECT_TRUE(contains(w.text, std::string("<電気抵抗測定_測定_測定_変化量>") + c.change + "</"));
  }
}

TEST(ExchangeXml, EmptyRecordWritesNoMeasurementRecords) {
  TempFolder tmp;
  MeasurementRecord rec;
  rec.resetForNew("地下水検層解析図");
  rec.recountRows();
  // -1 stands for a record without data rows. The checks below depend on it, so the test stops
  // here if the count is different.
  ASSERT_EQ(rec.lastRow, -1);
  const Written w = writeSheet(tmp, rec, fieldsFor(rec));
  // Depths and level that do not exist are written as empty elements, not as 0.00, which would
  // read as a measurement at the surface.
  EXPECT_TRUE(contains(w.text, "<上端深度></上端深度>\r\n      <下端深度></下端深度>"));
  EXPECT_FALSE(contains(w.text, "測定記録"));
  EXPECT_TRUE(contains(w.text, "<電気抵抗測定_孔内水位_検層前></"));
}

TEST(ExchangeXml, ControlCharactersAreLeftOutAndVendorCharactersKept) {
  TempFolder tmp;
  MeasurementRecord rec = workedRecord();
  // Control characters vanish without a blank in their place. The vendor characters here and in
  // the client's name are refused by the delivery check, yet the writer puts them out unchanged:
  // checking and writing are separate steps.
  rec.surveyName = std::string("調査\x01業務\x1f①");
  ExchangeFields f = fieldsFor(rec);
  f.titleInfo[1] = "髙橋建設ｶﾌﾞｼｷ";
  const Written w = writeSheet(tmp, rec, f);
  EXPECT_TRUE(contains(w.text, "<調査件名>調査業務①</調査件名>"));
  EXPECT_TRUE(contains(w.text, "<発注機関名称>髙橋建設ｶﾌﾞｼｷ</発注機関名称>"));
}

// The writer does not create the folder. It reports the failure in its result rather than by
// throwing, so callers have to look at that result.
TEST(ExchangeXml, WriteIntoAMissingFolderFails) {
  TempFolder tmp;
  const MeasurementRecord rec = workedRecord();
  const ExchangeXmlWrite w = writeExchangeXml(tmp.file("no-such-folder/TS.XML"), rec, fieldsFor(rec));
  EXPECT_FALSE(w.write.ok);
}

// The set allowed in a delivery is narrower than code page 932: the half-width katakana, circled
// digits and IBM extensions below can be encoded and are refused all the same. Line breaks and
// tabs pass; the other control character tried here does not.
TEST(ExchangeXml, DeliverableText) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"地下水検層 No.1 (A-B) 12.5m", true},
      {"〜～ー－―‐", true},       // wave dash, either form, and the dashes of JIS X 0208
      {"≒∵¬∥", true},            // JIS X 0208 row 2, also in the vendor rows
      {"一行目\r\n二行目\t", true},
      {"ｶﾀｶﾅ", false},             // half-width katakana
      {"①", false},               // NEC special characters
      {"Ⅲ", false},
      {"㈱", false},
      {"髙", false},               // IBM extension
      {"𠮷", false},              // not in code page 932 at all
      {"\x01", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(deliverableText(text), ok) << text;
}

TEST(ExchangeXml, UndeliverableFieldsAreNamed) {
  MeasurementRecord rec = workedRecord();
  ExchangeFields f = fieldsFor(rec);
  EXPECT_TRUE(undeliverableFields(rec, f).empty());
  rec.surveyName = "①工区";
  rec.notes = "ﾒﾓ";
  f.titleInfo[9] = "GPSで取得（誤差±5ｍ）";  // full-width: deliverable
  f.titleInfo[11] = "Ⅰ";
  f.titleInfo[14] = "ｽｹｯﾁ.jpg";  // not written, so not named
  f.testInfo[10] = "晴～曇";
  f.testInfo[8] = "9時30分ｺﾞﾛ";
  using S = SheetField::Source;
  // Named in the order in which the sheet writes them, not in the order set above: the notes were
  // changed second and come last.
  const std::vector<SheetField> expected = {{S::SurveyName, 0}, {S::TitleInfo, 11}, {S::TestInfo, 8}, {S::Notes, 0}};
  const auto found = undeliverableFields(rec, f);
  EXPECT_EQ(found, expected);
  std::vector<std::string_view> names;
  for (const auto& field : found) names.push_back(sheetElementName(field));
  // A field is named by the element it is written in, so the X coordinate at index 11 appears
  // under the general name for a coordinate.
  EXPECT_EQ(names, (std::vector<std::string_view>{"調査件名", "座標", "電気抵抗測定_測定開始時間", "コメント"}));
}

// The hour has one or two digits up to 23, the minutes exactly two up to 59, with a colon between
// them. Blanks around the time are accepted; a time lacking either part is not.
TEST(ExchangeXml, TimesOfDay) {
  const std::pair<const char*, bool> cases[] = {
      {"0:00", true},  {"9:30", true},  {"09:30", true}, {" 13:05 ", true}, {"23:59", true},
      {"24:00", false}, {"25:99", false}, {"9:60", false}, {"1:5", false},   {"123:00", false},
      {"9.30", false},  {"13時", false},  {"", false},     {":30", false},   {"ab:cd", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(timeOfDayText(text), ok) << text;
}

TEST(ExchangeXml, ValuesNotOfTheirKindAreNamed) {
  MeasurementRecord rec = workedRecord();
  ExchangeFields f = fieldsFor(rec);
  EXPECT_TRUE(mistypedFields(f).empty());  // the defaults pass, "0:00" and the empty positions too
  f.titleInfo[3] = " 35 ";                  // blanks around a number
  f.titleInfo[5] = "1.5E+01";
  f.testInfo[0] = "+0.20";
  f.titleInfo[9] = "abc";                   // a description: any text
  f.testInfo[10] = "晴";
  EXPECT_TRUE(mistypedFields(f).empty());
  // From here on four of the values are wrong in kind. The end time 17:00 is valid and must not be
  // listed.
  f.titleInfo[4] = "３５";                  // full-width digits are not a number
  f.titleInfo[12] = "12.5m";
  f.testInfo[6] = "abc";                    // 食塩濃度
  f.testInfo[8] = "25:99";
  f.testInfo[9] = "17:00";
  using S = SheetField::Source;
  const std::vector<SheetField> expected = {{S::TitleInfo, 4}, {S::TitleInfo, 12}, {S::TestInfo, 6}, {S::TestInfo, 8}};
  EXPECT_EQ(mistypedFields(f), expected);
  // The two kinds of finding are kept in separate lists. The full-width digits above are allowed
  // characters but no number, so they are listed as mistyped and not as undeliverable; the
  // tester's half-width katakana are the reverse.
  rec.tester = "ｹﾝｿｳ";
  const SheetChecks checks = checkSheetFields(rec, f);
  EXPECT_EQ(checks.mistyped, expected);
  EXPECT_EQ(checks.undeliverable, (std::vector<SheetField>{{S::Tester, 0}}));
  EXPECT_FALSE(checks.clean());
  EXPECT_TRUE(checkSheetFields(workedRecord(), fieldsFor(workedRecord())).clean());
}

// Cells of the data rows the sheet writes (the depth, columns 0 and 1, 2 up to the last
// labelled one) that hold nothing would be delivered as measured zeros: they are named.
TEST(ExchangeXml, EmptyCellsInsideTheDataAreNamed) {
  struct Case {
    const char* what;
    void (*change)(MeasurementRecord&);
    std::vector<SheetCell> cells;
  };
  // A cell is given as row and column counted from 0, with column -1 for the depth. A label in
  // column 5 alone does not widen the checked area; one reading there does, and then the
  // unlabelled column 4 is inside it too, which gives three empty cells. Clearing the label of
  // column 3 leaves no elapsed columns, so an empty column 2 is no longer named while column 1
  // still is.
  const Case cases[] = {
      {"none", [](MeasurementRecord&) {}, {}},
      {"a measured value", [](MeasurementRecord& r) { r.resistivity[1][3] = 0.0f; }, {{1, 3}}},
      {"a depth and the value before injection",
       [](MeasurementRecord& r) { r.depths[0] = 0.0f; r.resistivity[1][0] = 0.0f; }, {{0, -1}, {1, 0}}},
      {"a column past the last label is not written",
       [](MeasurementRecord& r) { r.timeLabels[3] = ""; r.resistivity[0][3] = 0.0f; }, {}},
      {"without elapsed labels columns 0 and 1 still are",
       [](MeasurementRecord& r) { r.timeLabels[3] = ""; r.resistivity[0][2] = 0.0f; r.resistivity[0][1] = 0.0f; },
       {{0, 1}}},
      {"a labelled column never measured ends the data",
       [](MeasurementRecord& r) { r.timeLabels[5] = "30分後"; r.resistivity[0][4] = 0.0f; }, {}},
      {"a labelled column measured once is inside it",
       [](MeasurementRecord& r) { r.timeLabels[5] = "30分後"; r.resistivity[0][5] = 1.0f; }, {{0, 4}, {1, 4}, {1, 5}}},
      {"rows after the data are not", [](MeasurementRecord& r) { r.depths[5] = 3.0f; r.resistivity[5][0] = 1.0f; }, {}},
  };
  for (const Case& c : cases) {
    MeasurementRecord rec = workedRecord();
    c.change(rec);
    EXPECT_EQ(emptySheetCells(rec), c.cells) << c.what;
  }
  MeasurementRecord rec = workedRecord();
  EXPECT_EQ(emptySheetCellsWarning(rec), "");
  rec.resistivity[1][3] = 0.0f;
  rec.depths[0] = 0.0f;
  // The warning counts rows from 1 and names a column by its label, so cell (1, 3) reads as row 2
  // and the label of column 3.
  EXPECT_EQ(emptySheetCellsWarning(rec),
            "empty cells in the data rows are written as measured 0.00: row 1 depth, row 2 10分後 (2 in all)");
}

// ----- the fields and their memory file -----

TEST(ExchangeFields, DefaultsFromTheRecord) {
  MeasurementRecord rec = workedRecord();
  rec.boringDepth = 25.456f;
  // The float nearest to 101.005 is about 101.004997, so two decimals give 101.00 and not 101.01.
  rec.collarElevation = 101.005f;
  ExchangeFields f;
  // Leftovers from an earlier record: the reset has to clear fields for which the record offers no
  // value, not just fill in those for which it does.
  f.titleInfo[1] = "old";
  f.testInfo[10] = "old";
  resetExchangeFields(f, rec);
  EXPECT_EQ(f.titleInfo[0], kCreditText);
  EXPECT_EQ(f.titleInfo[1], "");
  EXPECT_EQ(f.titleInfo[10], "101.00");
  EXPECT_EQ(f.titleInfo[15], "B-1");
  EXPECT_EQ(f.codeChoice, (std::array<std::string, 3>{"02 地形図読み取り", "1 1/10秒まで", "0 旧測地系"}));
  // In order: the levels before and after, the two strainer depths, of which the lower defaults to
  // the boring depth, the pipe diameter, three quantities at 0.0, the start and end times, and the
  // weather.
  EXPECT_EQ(f.testInfo, (std::array<std::string, 11>{"-5.00", "-5.20", "0.00", "25.46", "0.040", "0.0", "0.0", "0.0",
                                                      "0:00", "0:00", ""}));
}

TEST(ExchangeFields, WaterLevelsBeforeAndAfterTheTest) {
  struct Case {
    const char* name;
    std::vector<float> levels;  // columns 0.., the rest not measured
    const char* before;
    const char* after;
  };
  // The level before the test is column 0 and nothing else: if it is missing the text stays blank,
  // even with later levels present. The level after is the last one measured, whatever gaps lie
  // before it, and may be column 0 itself. The record counts depth below ground as positive, the
  // text as negative, so -0.2 becomes +0.20; zero gets a plus sign.
  const Case cases[] = {
      {"a gap in column 1", {2.0f, noWaterLevel, 2.5f}, "-2.00", "-2.50"},
      {"only before", {3.5f}, "-3.50", "-3.50"},
      {"last column counts", {3.05f, 3.02f, 3.03f, 3.04f, 3.04f, 3.05f, 3.05f, 3.06f, 3.06f, 3.07f}, "-3.05", "-3.07"},
      {"above ground", {-0.2f, -0.25f}, "+0.20", "+0.25"},
      {"at the ground surface", {0.0f}, "+0.00", "+0.00"},
      {"none before", {noWaterLevel, noWaterLevel, 4.0f}, "", "-4.00"},
      {"none at all", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementRecord rec = workedRecord();
    // The worked record has levels in columns 0 and 3. Without this the one in column 3 would be
    // taken for the last level in the shorter cases.
    rec.waterLevels.fill(noWaterLevel);
    for (std::size_t i = 0; i < c.levels.size(); ++i) rec.waterLevels[i] = c.levels[i];
    const ExchangeFields f = fieldsFor(rec);
    EXPECT_EQ(f.testInfo[0], c.before);
    EXPECT_EQ(f.testInfo[1], c.after);
  }
}

// The text is reformatted when the whole of it is a number; otherwise it is handed back untouched,
// so \"12abc\" is not cut to 12 and a blank does not become 0.00. Full-width digits are converted
// on the way, but not where the pattern is empty. A pattern in two parts has one for positive and
// one for negative numbers.
TEST(ExchangeFields, FormatOnLeaving) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {"12.3456", "0", "12"},    {"abc", "0", "abc"},           {"", "0.00", ""},
      {"22.5", "0.0000", "22.5000"}, {" 3 ", "0.000", "3.000"}, {"12abc", "0", "12abc"},
      {"3.5", "+0.00;-0.00", "+3.50"}, {"-3.5", "+0.00;-0.00", "-3.50"}, {"0.04", "0.000", "0.040"},
      {"12.3456", "", "12.3456"}, {"０．０４", "0.000", "0.040"}, {"－３．５", "+0.00;-0.00", "-3.50"},
      {"１２", "", "１２"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatOnLeaving(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
  EXPECT_EQ(titleInfoPattern(3), "0");
  EXPECT_EQ(titleInfoPattern(5), "0.0000");
  EXPECT_EQ(titleInfoPattern(15), "");
  EXPECT_EQ(testInfoPattern(0), "+0.00;-0.00");
  EXPECT_EQ(testInfoPattern(8), "");
  // The test fields end at index 10. An index past them gives the empty pattern, which leaves a
  // text as it is.
  EXPECT_EQ(testInfoPattern(11), "");
}

// Gives the fields texts that carry their own index, so a line saved or read in the wrong place
// shows up in the comparison.
ExchangeFields typedFields() {
  ExchangeFields f;
  for (int i = 0; i < kTitleInfoCount; ++i) f.titleInfo[static_cast<std::size_t>(i)] = "題" + std::to_string(i);
  f.titleInfo[9] = "1,000分の1地形図を0.1mm単位で読み取り";
  // Quotes and a comma inside a value: the memory file has to hold them as they are, without
  // quoting or splitting.
  f.titleInfo[1] = "\"国土\",交通省";
  // These have to be texts from the lists of choices. An unknown one would be replaced by the
  // default when read back, and the comparison would fail.
  f.codeChoice = {"09 その他の方法・不明", "4 1/10,000秒まで", "1 新測地系"};
  for (int i = 0; i < kTestInfoCount; ++i) f.testInfo[static_cast<std::size_t>(i)] = "試" + std::to_string(i);
  // One remembered field left empty where the record gives a default (標高), so an empty line
  // read back is seen to replace it.
  f.titleInfo[10] = "";
  return f;
}

TEST(ExchangeMemory, TwentyFiveRawLines) {
  TempFolder tmp;
  const ExchangeFields f = typedFields();
  ASSERT_TRUE(saveExchangeMemory(f, tmp.path()).write.ok);
  std::string expected;
  // The layout is title fields 0 to 14, the three code choices and test fields 4 to 10: 15 + 3 + 7
  // = 25 lines. A field is known by its line number alone, so the order must not change.
  for (int i = 0; i <= 14; ++i) {
    if (i == 1) expected += "\"国土\",交通省\r\n";
    else if (i == 9) expected += "1,000分の1地形図を0.1mm単位で読み取り\r\n";
    else if (i == 10) expected += "\r\n";
    else expected += "題" + std::to_string(i) + "\r\n";
  }
  expected += "09 その他の方法・不明\r\n4 1/10,000秒まで\r\n1 新測地系\r\n";
  for (int i = 4; i <= 10; ++i) expected += "試" + std::to_string(i) + "\r\n";
  EXPECT_EQ(readBytes(tmp.file("KVXEXCH.INI")), encodeCp932(expected));

  // Read back over defaults: the 25 remembered fields return, the others keep the defaults.
  const MeasurementRecord rec = workedRecord();
  ExchangeFields back = fieldsFor(rec);
  const ExchangeMemoryRead r = loadExchangeMemory(back, tmp.path());
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.lineCount, 25);
  ExchangeFields want = f;
  // Title field 15 and test fields 0 to 3 are not in the file. They keep what the current record
  // gave them, so the boring number, levels and depths of an earlier job do not come back.
  want.titleInfo[15] = "B-1";
  want.testInfo[0] = "-5.00";
  want.testInfo[1] = "-5.20";
  want.testInfo[2] = "0.00";
  want.testInfo[3] = "30.00";
  EXPECT_EQ(back, want);
}

// The survey the memory was written for lives in a file of its own beside the memory file.
TEST(ExchangeMemory, TheSurveyFileBesideIt) {
  TempFolder tmp;
  EXPECT_FALSE(loadExchangeSurvey(tmp.path()).has_value());
  MeasurementRecord rec = workedRecord();
  // The break has to become two blanks, one for CR and one for LF, because the file keeps the
  // survey name and the boring number on a line each.
  rec.boringNo = "B-12\r\n";
  ASSERT_TRUE(saveExchangeSurvey(exchangeSurveyOf(rec), tmp.path()).write.ok);
  const auto back = loadExchangeSurvey(tmp.path());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, (ExchangeSurvey{"○○地区調査", "B-12  "}));
  EXPECT_EQ(readBytes(tmp.file("KVXEXCH.SVY")), encodeCp932("○○地区調査\r\nB-12  \r\n"));
  // A first byte of a two-byte character with nothing after it, which cannot be decoded. The
  // result is the same as for a missing file.
  ASSERT_TRUE(kelvora::writeFileAtomically(tmp.file("KVXEXCH.SVY"), std::string("\x82", 1)).ok);
  EXPECT_FALSE(loadExchangeSurvey(tmp.path()).has_value()) << "damaged: not known";

  struct Case {
    const char* text;
    bool differs;
  };
  rec.collarElevation = 12.5f;
  // The typed text is compared as a number at the precision of the field: 12.504 still agrees with
  // the record's 12.5, and 12.00 does not. A blank or a text that is no number counts as
  // different.
  for (const Case& c : {Case{"12.50", false}, Case{"12.5", false}, Case{"12.504", false}, Case{"12.00", true},
                        Case{"", true}, Case{"abc", true}})
    EXPECT_EQ(elevationDiffersFromRecord(c.text, rec), c.differs) << c.text;
}

TEST(ExchangeMemory, ShortDamagedOrMissingFiles) {
  const MeasurementRecord rec = workedRecord();
  const ExchangeFields defaults = fieldsFor(rec);
  struct Case {
    const char* name;
    std::string bytes;  // "<none>" for no file
    // Turns the defaults into the fields expected after reading; a case that changes nothing
    // expects the defaults to stay.
    std::function<void(ExchangeFields&)> expect;
  };
  // A short file replaces the fields it has lines for and leaves the rest. In the case of unknown
  // codes the first two choices fall back to their defaults, while the third is a text from its
  // list and is taken.
  const std::vector<Case> cases = {
      {"no file", "<none>", [](ExchangeFields&) {}},
      {"empty file", "", [](ExchangeFields&) {}},
      {"two lines", encodeCp932("自社\r\n発注者\r\n"),
       [](ExchangeFields& f) {
         f.titleInfo[0] = "自社";
         f.titleInfo[1] = "発注者";
       }},
      {"unknown code texts select the defaults",
       encodeCp932("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\nn\r\no\r\n"
                   "05 魚群探知機\r\n1 新測地系\r\n1 新測地系\r\n"),
       [](ExchangeFields& f) {
         const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"};
         for (int i = 0; i < 15; ++i) f.titleInfo[static_cast<std::size_t>(i)] = letters[i];
         f.codeChoice = {"02 地形図読み取り", "1 1/10秒まで", "1 新測地系"};
       }},
      {"LF line ends and extra lines", [] {
         std::string s;
         for (int i = 1; i <= 30; ++i) s += "L" + std::to_string(i) + "\n";
         return s;
       }(),
       [](ExchangeFields& f) {
         for (int i = 0; i < 15; ++i) f.titleInfo[static_cast<std::size_t>(i)] = "L" + std::to_string(i + 1);
         for (int i = 4; i <= 10; ++i) f.testInfo[static_cast<std::size_t>(i)] = "L" + std::to_string(i + 15);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that none can read the file left by the one before.
    TempFolder tmp;
    if (c.bytes != "<none>") writeBytes(tmp.file("KVXEXCH.INI"), c.bytes);
    ExchangeFields f = defaults;
    const ExchangeMemoryRead r = loadExchangeMemory(f, tmp.path());
    // An empty file counts as found although it changes nothing; that is the one difference from
    // having no file.
    EXPECT_EQ(r.found, c.bytes != "<none>");
    ExchangeFields want = defaults;
    c.expect(want);
    EXPECT_EQ(f, want);
  }
}

TEST(ExchangeMemory, FoundInAnyLetterCase) {
  TempFolder tmp;
  writeBytes(tmp.file("kvxexch.ini"), encodeCp932("小文字の名前\r\n"));
  ExchangeFields f = fieldsFor(workedRecord());
  EXPECT_TRUE(loadExchangeMemory(f, tmp.path()).found);
  EXPECT_EQ(f.titleInfo[0], "小文字の名前");
  ASSERT_TRUE(saveExchangeMemory(f, tmp.path()).write.ok);
  // The existing file is replaced, not joined by a second one.
  std::vector<std::string> names;
  // Where file names are case-sensitive, saving under the usual capitals would leave two files
  // here, and it would be open which of them is read next time.
  for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kvxexch.ini"});
  // Six characters of two bytes each and CR LF make 14 bytes, the whole first line.
  EXPECT_EQ(readBytes(tmp.file("kvxexch.ini")).substr(0, 14), encodeCp932("小文字の名前\r\n"));
}

TEST(ExchangeMemory, LineBreaksInsideATextKeepTheLineCount) {
  TempFolder tmp;
  ExchangeFields f = typedFields();
  f.titleInfo[2] = "フォルダ\r\n名";
  const auto lines = exchangeMemoryLines(f);
  ASSERT_EQ(lines.size(), 25u);
  // The break becomes two blanks. Written as it is, it would split this field over two lines, and
  // the fields after it would be read back one place too late.
  EXPECT_EQ(lines[2], "フォルダ  名");
}

// Saving does not create the folder; the failure is returned to the caller.
TEST(ExchangeMemory, FailedWriteIsReported) {
  TempFolder tmp;
  EXPECT_FALSE(saveExchangeMemory(typedFields(), tmp.file("missing-folder")).write.ok);
}

}  // namespace
}  // namespace kelvora
