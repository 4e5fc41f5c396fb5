/*
 * Checks how a measurement record finds the end of its data, counts rows stranded beyond that end,
 * and is reset, emptied or given its start-up values; two small parsers, for scale text and an OS
 * version word, are covered last. The row tests fill a fresh record, call recountRows to set
 * lastRow and rowSpan, and only then ask rowsLeftOut what lies after the data. The lifecycle tests
 * first store values that differ from the expected results, so a field that was kept can be told
 * from one that was reset. Most tests are tables whose failure message names the case.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/platform/OsVersion.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {
namespace {

// Fills columns 0..3 of rows [from, to] with a value.
void fillRows(MeasurementRecord& rec, int from, int to, int column = 0) {
  // Both ends are inclusive, so 0 to 9 sets ten rows. Only the one column passed in is written,
  // which is enough to keep a row in the data when that column is 0 to 3.
  for (int r = from; r <= to; ++r) rec.resistivity[r][column] = 1.5f;
}

// The two results answer different questions. lastRow is the row before the first one empty in
// columns 0 to 3, or -1 when row 0 is already empty. rowSpan reaches down to later values and
// depths beyond the gap, and does not fall below 14. With rows 0..9 and 11..20 filled, row 10 ends
// the data, so lastRow is 9 while rowSpan is 20.
TEST(RecountRows, EndsTheDataAtTheFirstRowWithNothingInColumnsZeroToThree) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a
    // lambda with a capture would not convert to it.
    void (*fill)(MeasurementRecord&);
    int lastRow;
    int rowSpan;
  };
  const Case cases[] = {
      {"empty record", [](MeasurementRecord&) {}, -1, 14},
      {"row 0 empty, later rows full, still in reach", [](MeasurementRecord& r) { fillRows(r, 1, 40); }, -1, 40},
      {"rows 0..9, gap, 11..20 in reach", [](MeasurementRecord& r) { fillRows(r, 0, 9); fillRows(r, 11, 20); }, 9, 20},
      {"a row with a value only in column 5 ends the data",
       [](MeasurementRecord& r) { fillRows(r, 0, 5); fillRows(r, 6, 6, 5); fillRows(r, 7, 9); }, 5, 14},
      {"a value in column 3 keeps the row", [](MeasurementRecord& r) { fillRows(r, 0, 2, 3); }, 2, 14},
      {"all 801 rows", [](MeasurementRecord& r) { fillRows(r, 0, 800); }, 800, 800},
      {"lastRow 15", [](MeasurementRecord& r) { fillRows(r, 0, 15); }, 15, 15},
      {"lastRow 14", [](MeasurementRecord& r) { fillRows(r, 0, 14); }, 14, 14},
      {"lastRow 3", [](MeasurementRecord& r) { fillRows(r, 0, 3); }, 3, 14},
      {"depths alone end no data but stay in reach", [](MeasurementRecord& r) { r.depths.fill(1.0f); }, -1, 800},
      {"a depth in row 30 after a gap", [](MeasurementRecord& r) { fillRows(r, 0, 20); r.depths[30] = 9.0f; }, 20, 30},
      {"the column clipboard is not held data", [](MeasurementRecord& r) { fillRows(r, 0, 3); r.resistivity[50][10] = 1.0f; }, 3, 14},
  };
  for (const auto& c : cases) {
    // A new record for each case keeps one case's cells from extending the next one's rows.
    MeasurementRecord rec;
    c.fill(rec);
    rec.recountRows();
    EXPECT_EQ(rec.lastRow, c.lastRow) << c.what;
    EXPECT_EQ(rec.rowSpan, c.rowSpan) << c.what;
  }
}

// firstRow is the row just after the data, and count covers the rows from there on that hold
// something, not the length of the gap. With rows 0..8 and 10..53 filled, firstRow is 9 and count
// is 53 - 10 + 1 = 44. Unlike the end of the data, which looks at columns 0 to 3, a lone depth or
// a value in column 7 is enough to be counted.
TEST(RowsLeftOut, CountsTheRowsHoldingValuesAfterTheEmptyRow) {
  struct Case {
    const char* what;
    void (*fill)(MeasurementRecord&);
    int firstRow;
    int count;
  };
  const Case cases[] = {
      {"empty record", [](MeasurementRecord&) {}, 0, 0},
      {"no gap", [](MeasurementRecord& r) { fillRows(r, 0, 53); }, 54, 0},
      {"row 9 emptied of a 54-row survey", [](MeasurementRecord& r) { fillRows(r, 0, 8); fillRows(r, 10, 53); }, 9, 44},
      {"the empty row's depth counts",
       [](MeasurementRecord& r) { fillRows(r, 0, 4); r.depths[5] = 2.5f; }, 5, 1},
      {"a value in column 7 after the gap counts",
       [](MeasurementRecord& r) { fillRows(r, 0, 4); r.resistivity[30][7] = 3.0f; }, 5, 1},
      {"row 800 counts", [](MeasurementRecord& r) { fillRows(r, 1, 1); r.depths[800] = 80.0f; }, 0, 2},
  };
  for (const auto& c : cases) {
    MeasurementRecord rec;
    c.fill(rec);
    // The end of the data has to be recounted after the cells are filled directly, before asking
    // what lies beyond it.
    rec.recountRows();
    const RowsLeftOut out = rowsLeftOut(rec);
    EXPECT_EQ(out.firstRow, c.firstRow) << c.what;
    EXPECT_EQ(out.count, c.count) << c.what;
  }
}

// The depth the entry form filled in by itself in the row after the data is not the user's:
// it is not counted while it is all that row holds and it is unchanged.
TEST(RowsLeftOut, TheFilledDepthInTheRowAfterTheDataDoesNotCount) {
  struct Case {
    const char* what;
    void (*fill)(MeasurementRecord&);
    // Row and depth of the automatic entry; an empty initializer stands for none known, and the
    // depth in row 3 then counts as the user's.
    FilledDepth filled;
    int count;
  };
  // Data ends at row 2, so row 3 is the row after it and holds nothing but the depth 3.0. The
  // first three cases vary only the remembered depth: 3.0 matches and gives 0, while none or 3.5
  // gives 1.
  const auto data = [](MeasurementRecord& r) {
    fillRows(r, 0, 2);
    r.depths[0] = 1.5f;
    r.depths[1] = 2.0f;
    r.depths[2] = 2.5f;
    r.depths[3] = 3.0f;
  };
  const Case cases[] = {
      {"filled depth only", data, {3, 3.0f}, 0},
      {"no filled depth known", data, {}, 1},
      {"depth changed since", data, {3, 3.5f}, 1},
      {"a value beside it", [](MeasurementRecord& r) { fillRows(r, 0, 2); r.depths[3] = 3.0f; r.resistivity[3][7] = 1.0f; },
       {3, 3.0f}, 1},
      {"filled further down", [](MeasurementRecord& r) { fillRows(r, 0, 2); r.depths[5] = 3.0f; }, {5, 3.0f}, 1},
      {"another row later still counts",
       [](MeasurementRecord& r) { fillRows(r, 0, 2); r.depths[3] = 3.0f; r.resistivity[9][1] = 2.0f; }, {3, 3.0f}, 1},
  };
  for (const auto& c : cases) {
    MeasurementRecord rec;
    c.fill(rec);
    rec.recountRows();
    // The exemption covers a single row. With a filled depth in row 3 and a value in row 9, row 3
    // is skipped and row 9 still gives 1. A filled depth in row 5 is counted, since the data ends
    // at 2 and only row 3 could be exempt.
    EXPECT_EQ(rowsLeftOut(rec, c.filled).count, c.count) << c.what;
  }
}

// New splits the column styles: line style, colour and width survive, while marker, marker size
// and the drawn flag go back to defaults. Survey name, scale, time labels, logarithmic setting,
// unit and conversion factor survive too.
TEST(RecordLifecycle, NewResetsTheDocumentButKeepsTheSharedValues) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.surveyName = "調査";
  rec.boringNo = "B-1";
  rec.boringDepth = 30;
  rec.collarElevation = 12;
  rec.testDate = "2026/1/2";
  rec.tester = "山田";
  rec.notes = "記事";
  rec.scaleText = "1/500";
  rec.scaleDenominator = 500;
  rec.timeLabels[2] = "7分後";
  rec.stratumFilePath = "a.CLM";
  rec.format.logScale = 1;
  rec.format.resistivityUnit = "Ω･m";
  rec.format.conversionFactor = 1;
  // In order: line style, colour index, line width, marker, marker size, drawn. The first three
  // must survive the reset and the last three must not.
  rec.format.columnStyles[4] = {2, 7, 5, "○", 9, 0};
  rec.format.leftMargin = 50;
  rec.format.plotKind = 2;
  rec.format.depthTicks = {5, 2, 1};
  rec.depths[3] = 4;
  rec.resistivity[3][3] = 5;
  rec.waterLevels[0] = 2.5f;
  rec.setLayer(0, {3.0f, "粘性土"});
  rec.lastRow = 40;
  rec.rowSpan = 40;
  rec.modified = true;

  rec.resetForNew("地下水検層解析図");

  EXPECT_EQ(rec.surveyName, "調査");
  EXPECT_EQ(rec.scaleText, "1/500");
  EXPECT_EQ(rec.scaleDenominator, 500);
  EXPECT_EQ(rec.timeLabels[2], "7分後");
  EXPECT_TRUE(rec.stratumFilePath.empty());  // the layers are emptied, so the link goes too
  EXPECT_EQ(rec.format.logScale, 1);
  EXPECT_EQ(rec.format.resistivityUnit, "Ω･m");
  EXPECT_EQ(rec.format.conversionFactor, 1);
  EXPECT_EQ(rec.format.columnStyles[4].lineStyle, 2);
  EXPECT_EQ(rec.format.columnStyles[4].colorIndex, 7);
  EXPECT_EQ(rec.format.columnStyles[4].lineWidth, 5);

  EXPECT_EQ(rec.boringNo, "");
  EXPECT_EQ(rec.testDate, "");
  EXPECT_EQ(rec.tester, "");
  EXPECT_EQ(rec.notes, "");
  EXPECT_EQ(rec.boringDepth, 0);
  EXPECT_EQ(rec.collarElevation, 0);
  EXPECT_EQ(rec.chartName, "地下水検層解析図");
  EXPECT_EQ(rec.format.leftMargin, 35);
  EXPECT_EQ(rec.format.bottomMargin, 30);
  EXPECT_EQ(rec.depths[3], 0);
  EXPECT_EQ(rec.resistivity[3][3], 0);
  EXPECT_EQ(rec.layerDepths[0], 0);
  EXPECT_EQ(rec.layerNames[0], "");
  // An unset water level is the noWaterLevel marker here, whereas clearRecordForLoad leaves 0.
  for (int c = 0; c < kGridColumns; ++c) EXPECT_EQ(rec.waterLevels[c], noWaterLevel);
  EXPECT_EQ(rec.format.plotKind, 0);
  EXPECT_EQ(rec.format.depthTicks, (std::array<std::int16_t, 3>{10, 1, 5}));
  EXPECT_EQ(rec.format.depthRange, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(rec.format.legendPosition, 3);
  for (int c = 0; c < kTimeColumns; ++c) {
    EXPECT_EQ(rec.format.columnStyles[c].marker, "なし");
    EXPECT_EQ(rec.format.columnStyles[c].markerSize, 6);
    // Column 1 is the one column not drawn by default. Column 4 was switched off above, so its 1
    // here shows that the flag was really reset.
    EXPECT_EQ(rec.format.columnStyles[c].drawn, c == 1 ? 0 : 1);
  }
  EXPECT_EQ(rec.rowSpan, 14);
  EXPECT_FALSE(rec.modified);
}

// Emptying for a load is narrower than New: margins and header fields stay, and the depth range is
// rebuilt from the boring depth, here 0, 0, 25.
TEST(RecordLifecycle, ClearForLoadEmptiesTheDataAndKeepsTheHeader) {
  MeasurementRecord rec;
  rec.surveyName = "調査";
  rec.boringDepth = 25;
  rec.format.leftMargin = 44;
  rec.format.logScale = 1;
  // Set to 1 so that the 0 expected afterwards proves column 1 is switched off; column 2 starts at
  // 0 and must stay there.
  rec.format.columnStyles[1].drawn = 1;
  rec.format.columnStyles[2] = {1, 5, 3, "●", 10, 0};
  rec.resistivity[10][10] = 3;
  rec.waterLevels[4] = 2;
  rec.timeLabels[0] = "前";
  rec.setLayer(2, {5.0f, "砂"});

  rec.clearRecordForLoad();

  EXPECT_EQ(rec.surveyName, "調査");
  EXPECT_EQ(rec.timeLabels[0], "前");
  EXPECT_EQ(rec.format.leftMargin, 44);
  EXPECT_EQ(rec.format.logScale, 1);
  EXPECT_EQ(rec.resistivity[10][10], 0);  // the column clipboard too
  EXPECT_EQ(rec.waterLevels[4], 0);
  EXPECT_EQ(rec.layerNames[2], "");
  EXPECT_EQ(rec.format.depthRange, (std::array<float, 3>{0, 0, 25}));
  EXPECT_EQ(rec.format.columnStyles[1].drawn, 0);
  EXPECT_EQ(rec.format.columnStyles[2].drawn, 0);  // other columns keep drawn
  EXPECT_EQ(rec.format.columnStyles[2].lineStyle, 1);
  EXPECT_EQ(rec.format.columnStyles[2].marker, "なし");
  EXPECT_EQ(rec.format.columnStyles[2].markerSize, 6);
}

TEST(StartUp, GivesTheFactoryDocumentWithoutASettingsFile) {
  AppState state;
  // Values unlike the factory ones, 2 and 2, show that start-up overwrites what the record already
  // held.
  state.record.format.columnStyles[3].colorIndex = 14;
  state.record.format.columnStyles[3].lineWidth = 9;
  const StartUpResult r = startUp(state, "");
  EXPECT_FALSE(r.settingsFound);
  const MeasurementRecord& rec = state.record;
  EXPECT_EQ(rec.scaleText, "1/200");
  EXPECT_EQ(rec.scaleDenominator, 200);
  EXPECT_EQ(rec.timeLabels[0], "投入前");
  EXPECT_EQ(rec.timeLabels[9], "240分後");
  EXPECT_EQ(rec.format.resistivityUnit, "kΩ･cm");
  EXPECT_EQ(rec.format.conversionFactor, 10);
  EXPECT_EQ(rec.chartName, "地下水検層解析図");
  EXPECT_EQ(rec.format.columnStyles[3].colorIndex, 2);
  EXPECT_EQ(rec.format.columnStyles[3].lineWidth, 2);
  EXPECT_EQ(rec.format.logScale, 0);
  EXPECT_EQ(rec.lastRow, -1);
  EXPECT_FALSE(rec.modified);
  EXPECT_EQ(state.settings.autoJudge, 1);
  EXPECT_EQ(state.settings.titleOnTop, 1);
}

// The first two characters are skipped whatever they are, so 1:100 gives 100. Characters are
// counted, not bytes: a full-width １ takes several bytes in UTF-8, yet １/500 still gives 500.
// Full-width digits are read as well, and text with no number after the second character gives 0.
TEST(ScaleText, GivesTheDenominatorFromTheThirdCharacterOn) {
  const std::pair<const char*, float> cases[] = {{"1/200", 200}, {"1/250", 250}, {"1/", 0}, {"", 0},
                                                 {"1/12.5", 12.5f}, {"１/500", 500}, {"1:100", 100}, {"x", 0},
                                                 {"１／２５０", 250}, {"1/０", 0}, {"1/abc", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(scaleDenominatorOf(text), expected) << text;
}

TEST(OsVersion, ReadsMajorPointMinorAsADecimalNumber) {
  // The major number sits in the low byte and the minor in the next one, so 6.1 becomes 6 + 256 =
  // 262.
  auto word = [](unsigned major, unsigned minor) { return major | (minor << 8); };
  EXPECT_FALSE(modernOSFromVersionWord(word(4, 10)));  // 4.10 is 4.1
  // Minor 90 reads as 4.9, still below 5.0, the lowest version here that counts as modern.
  EXPECT_FALSE(modernOSFromVersionWord(word(4, 90)));
  EXPECT_TRUE(modernOSFromVersionWord(word(5, 0)));
  EXPECT_TRUE(modernOSFromVersionWord(word(6, 1)));
  EXPECT_TRUE(modernOSFromVersionWord(word(10, 0)));
  // Uses the version word of the machine running the test, which must therefore count as modern
  // itself.
  EXPECT_TRUE(modernOSFromVersionWord(systemVersionWord()));
}

}  // namespace
}  // namespace kelvora
