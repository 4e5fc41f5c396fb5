/*
 * Runs small hand-made records through computeDerivedValues and compares the plotted values, axis
 * limits, cell judgements and flow directions with expected numbers. Grid supplies the record and
 * settings. computeDerivedValues turns them into a DerivedValues, which judgeCell and
 * runJudgementPass then read, also writing their latent counts into it. The flow results build on
 * each other: sums per row and column, classes from the sums, classes smoothed against their
 * neighbours, then direction codes. The helpers for those last three steps are also called
 * directly on plain lists, so a wrong result can be traced to one step.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/chart/DerivedValues.h"

namespace kelvora {
namespace {

// A record whose rows 0..n-1 hold the given resistivities in columns 0..9 (missing columns
// are 0) at depths 1, 2, 3 … m, with the labels given (an empty label leaves the column
// unused).
struct Grid {
  MeasurementRecord rec;
  AppSettings settings;

  // Rows are copied by position, so a value's place in the inner list is its column. Labels decide
  // which columns count as used: a value under a missing label stays in the record but is left out
  // of the derived values.
  Grid(std::initializer_list<std::vector<float>> rows, std::vector<std::string> labels) {
    int i = 0;
    for (const auto& row : rows) {
      rec.depths[i] = static_cast<float>(i + 1);
      for (std::size_t k = 0; k < row.size(); ++k) rec.resistivity[i][k] = row[k];
      ++i;
    }
    // Rows past lastRow are not read, so it has to match the rows filled in. Two rows give 1, and
    // an empty list gives -1, the mark of a record without data.
    rec.lastRow = static_cast<std::int16_t>(i - 1);
    for (std::size_t k = 0; k < labels.size(); ++k) rec.timeLabels[k] = labels[k];
  }
};

// Columns 0 and 1 are the values before and immediately after injection, and the elapsed times
// start at column 2. The derived values depend on these positions.
const std::vector<std::string> kFourLabels = {"投入前", "投入直後", "30分後", "60分後"};

// One row of input and what it should become. ratioUndefined and plotted are separate because a
// row can drop out of the curves while its ratios are still defined, as with {50, 0, 30, 20}.
struct PlotCase {
  int kind;
  std::vector<float> row;  // columns 0..3
  std::vector<float> expected;
  bool ratioUndefined;
  bool plotted;
};

// For the row {50, 10, 30, 20} the change kind keeps columns 0 and 1 raw and subtracts 10 from the
// rest, giving 20 and 10. The recovery kind divides by the value before injection, so 10, 30 and
// 55 over 50 become 0.2, 0.6 and 1.1, and column 0 holds 0.
TEST(PlotValues, FollowTheKindOfPlot) {
  const PlotCase cases[] = {
      // The change is taken against the value immediately after injection.
      {kPlotChange, {50, 10, 30, 20}, {50, 10, 20, 10}, false, true},
      // A missing value in a later column is a change of minus the value after injection.
      {kPlotChange, {50, 10, 0, 20}, {50, 10, -10, 10}, false, true},
      {kPlotMeasured, {50, 10, 30, 20}, {50, 10, 30, 20}, false, true},
      {kPlotRecovery, {50, 10, 30, 55}, {0, 0.2f, 0.6f, 1.1f}, false, true},
      // No value before injection: no ratio, held as 0, and the row is not plotted.
      {kPlotRecovery, {0, 10, 30, 20}, {0, 0, 0, 0}, true, false},
      // No value immediately after injection: the row breaks the curves in every kind.
      {kPlotChange, {50, 0, 30, 20}, {50, 0, 30, 20}, false, false},
      {kPlotRecovery, {50, 0, 30, 20}, {0, 0, 0.6f, 0.4f}, false, false},
      // A kind outside 0..2 is clamped.
      {7, {50, 10, 30, 55}, {0, 0.2f, 0.6f, 1.1f}, false, true},
      {-1, {50, 10, 30, 20}, {50, 10, 20, 10}, false, true},
  };
  for (const auto& c : cases) {
    Grid g({c.row}, kFourLabels);
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, c.kind);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(dv.plotValues[0][k], c.expected[k]) << "kind " << c.kind << " col " << k;
    EXPECT_EQ(dv.ratioUndefined[0], c.ratioUndefined) << "kind " << c.kind;
    EXPECT_EQ(dv.rowPlotted[0], c.plotted) << "kind " << c.kind;
  }
}

TEST(PlotValues, UnusedColumnsAndRowsBeyondTheLastHoldZero) {
  Grid g({{50, 10, 30, 20}, {40, 10, 25, 30}}, {"投入前", "投入直後", "", "60分後"});
  // Written after the constructor has set lastRow to 1, so the row holds data that must stay
  // unread. If it were read, dataMax would be 70 instead of 50.
  g.rec.resistivity[2] = {70, 70, 70, 70};  // beyond lastRow
  const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotChange);
  EXPECT_EQ(dv.plotValues[0][2], 0.0f);
  EXPECT_EQ(dv.plotValues[1][2], 0.0f);
  EXPECT_EQ(dv.plotValues[1][3], 20.0f);
  for (int k = 0; k < kTimeColumns; ++k) EXPECT_EQ(dv.plotValues[2][k], 0.0f);
  EXPECT_FALSE(dv.rowPlotted[2]);
  EXPECT_EQ(dv.dataMax, 50.0f);  // the unread row of 70 takes no part
}

// Dividing FLT_MAX by 1e-30 overflows a float, and so does subtracting FLT_MAX from -FLT_MAX. An
// infinity let through here would spread into the maximum, the axis and the flow sums, so each of
// them is examined for every kind of plot.
TEST(PlotValues, ResultsBeyondSinglePrecisionStayFinite) {
  Grid g({{1e-30f, FLT_MAX, -FLT_MAX, FLT_MAX}, {1e-30f, 5, 5, 5}}, kFourLabels);
  for (int kind = 0; kind <= 2; ++kind) {
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kind);
    for (int i = 0; i <= 1; ++i)
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(dv.plotValues[i][k])) << kind << " " << i << " " << k;
    EXPECT_TRUE(std::isfinite(dv.dataMax)) << kind;
    EXPECT_TRUE(std::isfinite(dv.axisMax)) << kind;
    for (int i = 0; i <= 1; ++i) EXPECT_TRUE(std::isfinite(dv.flowSum[i][3]));
  }
  // The change −FLT_MAX − FLT_MAX is held as the largest negative value.
  EXPECT_EQ(computeDerivedValues(g.rec, g.settings, kPlotChange).plotValues[0][2], -FLT_MAX);
}

// plotMax is the axis limit stored in the record, where 0 or less means automatic. dataMax comes
// from the values alone, and axisMax is the limit used after plotMax has been considered.
struct MaxCase {
  const char* what;
  int kind;
  std::vector<std::vector<float>> rows;
  std::int16_t plotMax;
  float dataMax;
  float axisMax;
};

// The maximum is rounded up to a whole number and is at least 1. Changes of {0.5, 0.5, 3.7} peak
// at 3.2 and give 4, while a measured 3 stays 3. A plotMax of 20 replaces the axis even when the
// data reach 50, but leaves dataMax at 50.
TEST(DataMax, IsTheSmallestWholeNumberAboveEveryPlottedValue) {
  const MaxCase cases[] = {
      {"empty record", kPlotChange, {}, 0, 1, 1},
      {"raw value before injection counts in the change kind", kPlotChange, {{50, 10, 30}}, 0, 50, 50},
      {"raw value after injection counts", kPlotChange, {{5, 12.5f, 13}}, 0, 13, 13},
      {"changes rounded up", kPlotChange, {{0.5f, 0.5f, 3.7f}}, 0, 4, 4},
      {"a whole maximum stays", kPlotMeasured, {{0.5f, 0.5f, 3}}, 0, 3, 3},
      {"3.2 becomes 4", kPlotMeasured, {{0.5f, 0.5f, 3.2f}}, 0, 4, 4},
      {"never below 1", kPlotChange, {{0.2f, 0.3f, 0.1f}}, 0, 1, 1},
      {"all negative changes", kPlotMeasured, {{-5, -2, -1}}, 0, 1, 1},
      {"ratios at most 1", kPlotRecovery, {{50, 10, 50}, {40, 20, 30}}, 0, 1, 1},
      {"a ratio of 1.05 makes it 2", kPlotRecovery, {{40, 10, 42}}, 0, 2, 2},
      {"a row without value before injection takes no part", kPlotRecovery, {{0, 10, 30}, {40, 10, 40}}, 0, 1, 1},
      {"plotMax holds the axis", kPlotChange, {{50, 10, 30}}, 20, 50, 20},
      {"plotMax is not used for the recovery rate", kPlotRecovery, {{40, 10, 42}}, 20, 2, 2},
      {"a negative plotMax is automatic", kPlotMeasured, {{5, 10, 30}}, -5, 30, 30},
  };
  for (const auto& c : cases) {
    // Filled by hand because Grid's constructor takes an initializer_list, which cannot be made
    // from the vector held in the case.
    MeasurementRecord rec;
    AppSettings settings;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      for (std::size_t k = 0; k < c.rows[i].size(); ++k) rec.resistivity[i][k] = c.rows[i][k];
    // The size becomes an int before 1 is subtracted, so the empty record gives -1 without passing
    // through a huge unsigned number.
    rec.lastRow = static_cast<std::int16_t>(static_cast<int>(c.rows.size()) - 1);
    for (int k = 0; k < 3; ++k) rec.timeLabels[k] = "t";
    rec.format.plotMax = c.plotMax;
    const DerivedValues dv = computeDerivedValues(rec, settings, c.kind);
    EXPECT_EQ(dv.dataMax, c.dataMax) << c.what;
    EXPECT_EQ(dv.axisMax, c.axisMax) << c.what;
    EXPECT_EQ(axisMaxFor(dv, rec), c.axisMax) << c.what;
    // An automatic or overridden axis must not be written back into the record, where it would
    // look like a limit set by the user.
    EXPECT_EQ(rec.format.plotMax, c.plotMax) << c.what;
  }
}

struct MinuteCase {
  const char* label;
  int minutes;
  bool judged;
};

// In these cases the first two characters decide when they read 30 or 60, so 300分後 counts as 30.
// Otherwise the first three are read: 120分後 and 1200 both give 120, and 24時間後 gives 24. Text
// without a leading number gives 0.
TEST(ElapsedMinutes, ReadsTheFirstTwoOrThreeCharacters) {
  const MinuteCase cases[] = {
      {"30分後", 30, true},    {"60分後", 60, true},     {"120分後", 120, true}, {"240分後", 240, true},
      {"300分後", 30, true},   {"600分", 60, true},      {"5分後", 5, false},    {"投入直後", 0, false},
      {"24時間後", 24, false}, {"90分後", 90, false},    {"1200", 120, true},    {"12.5", 12, false},
      {"2400分", 240, true},   {"1e9", 1000000000, false}, {" 30分", 30, true}, {"", 0, false},
      {"3", 3, false},         {"-30分", -30, false},
  };
  for (const auto& c : cases) {
    MeasurementRecord rec;
    rec.timeLabels[4] = c.label;
    const int m = elapsedMinutes(rec, 4);
    EXPECT_EQ(m, c.minutes) << c.label;
    EXPECT_EQ(isJudgedMinute(m), c.judged) << c.label;
  }
  MeasurementRecord rec;
  // Each column gets a label that reads as 30, so a result of 0 below comes from the column's
  // position and not from its text. Only columns 2 to 9 are elapsed times.
  for (auto& l : rec.timeLabels) l = "30分後";
  EXPECT_EQ(elapsedMinutes(rec, 0), 0);
  EXPECT_EQ(elapsedMinutes(rec, 1), 0);
  EXPECT_EQ(elapsedMinutes(rec, 2), 30);
  EXPECT_EQ(elapsedMinutes(rec, 9), 30);
  EXPECT_EQ(elapsedMinutes(rec, 10), 0);
  EXPECT_EQ(elapsedMinutes(rec, -1), 0);
}

// The four judged minutes map to 0 to 3 in rising order, and any other minute gives -1, which
// callers must not use as an index.
TEST(ElapsedMinutes, SubColumnsOfTheJudgedMinutes) {
  EXPECT_EQ(judgementSubColumn(30), 0);
  EXPECT_EQ(judgementSubColumn(60), 1);
  EXPECT_EQ(judgementSubColumn(120), 2);
  EXPECT_EQ(judgementSubColumn(240), 3);
  EXPECT_EQ(judgementSubColumn(5), -1);
}

// level runs from 0 for nothing through 1 latent and 2 semi-determined to 3 determined. latent is
// the number of hits the call adds to the row's count. It is not implied by the level: a recovered
// cell can be determined without a hit.
struct JudgeCase {
  const char* label;
  float before, after, at;
  float factor;
  int level;
  int latent;
};

// In the case notes c is the change since injection times the conversion factor. For 30 minutes,
// 10.125 against 10 with factor 8 gives c = 1, just latent, and 11.25 gives exactly 10,
// determined. At 120 minutes a change of 1 with factor 2 gives c = 2, too small for a latent hit,
// yet the unscaled change of 1 already makes level 2.
TEST(JudgeCell, LevelsAndLatentHitsOfEveryMinute) {
  const JudgeCase cases[] = {
      // Factor 8 keeps every change and product exact, so the thresholds are met exactly.
      // 30 minutes: c ≥ 1 latent, ≥ 2 semi-determined, ≥ 10 determined.
      {"30分後", 50, 10, 10.1171875f, 8, 0, 0},
      {"30分後", 50, 10, 10.125f, 8, 1, 1},
      {"30分後", 50, 10, 10.25f, 8, 2, 1},
      {"30分後", 50, 10, 11.125f, 8, 2, 1},
      {"30分後", 50, 10, 11.25f, 8, 3, 1},
      {"30分後", 50, 10, 11, 1, 1, 1},
      {"30分後", 50, 10, 5, 10, 0, 0},
      // 60 minutes: c ≥ 2 latent, ≥ 5 semi-determined; determined when back at 95 % of before.
      {"60分後", 50, 10, 30, 10, 2, 1},
      {"60分後", 50, 10, 10.125f, 8, 0, 0},
      {"60分後", 50, 10, 10.25f, 8, 1, 1},
      {"60分後", 50, 10, 10.5f, 8, 1, 1},
      {"60分後", 50, 10, 10.625f, 8, 2, 1},
      {"60分後", 50, 10, 47.5f, 10, 3, 1},
      {"60分後", 50, 10, 47.49f, 10, 2, 1},
      // Recovered with a change below 2 Ω·m: determined, but no latent hit.
      {"60分後", 50, 47.6f, 47.7f, 10, 3, 0},
      // Recovered with a falling value: still determined.
      {"60分後", 50, 60, 48, 10, 3, 0},
      // No value before injection: nothing to come back to.
      {"60分後", 0, 10, 10.25f, 8, 1, 1},
      {"60分後", 0, 0, 0, 10, 0, 0},
      // 120 minutes: c ≥ 3 latent; the change itself ≥ 1 (record's unit) semi-determined.
      {"120分後", 50, 10, 11, 10, 2, 1},
      {"120分後", 50, 10, 11, 2, 2, 0},
      {"120分後", 50, 10, 10.375f, 8, 1, 1},
      {"120分後", 50, 10, 10.25f, 8, 0, 0},
      {"120分後", 50, 10, 60, 10, 2, 1},
      // 240 minutes: c ≥ 5 latent only.
      {"240分後", 50, 10, 10.625f, 8, 1, 1},
      {"240分後", 50, 10, 10.5f, 8, 0, 0},
      {"240分後", 50, 10, 60, 10, 1, 1},
      // A label read as 30 minutes from its first two characters.
      {"300分後", 50, 10, 11, 10, 3, 1},
      // Not judged at all.
      {"24時間後", 50, 10, 60, 10, 0, 0},
      {"5分後", 50, 10, 60, 10, 0, 0},
      // A missing value immediately after injection is still judged.
      {"30分後", 50, 0, 2, 10, 3, 1},
  };
  for (const auto& c : cases) {
    Grid g({{c.before, c.after, c.at}}, {"投入前", "投入直後", c.label});
    g.rec.format.conversionFactor = c.factor;
    // Not const, because judgeCell adds its latent hit to latentCount. A fresh object for each
    // case keeps the counts from adding up.
    DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotChange);
    EXPECT_EQ(judgeCell(dv, g.rec, g.settings, 0, 2), c.level) << c.label << " " << c.at << " f " << c.factor;
    EXPECT_EQ(dv.latentCount[0], c.latent) << c.label << " " << c.at << " f " << c.factor;
  }
}

// The value has come back to 40 / 50 = 0.8 of the one before injection. A criterion of 0.8 is met
// exactly and 0.81 is missed. The same derived values serve both calls, so judgeCell must read the
// criterion from the settings at each call.
TEST(JudgeCell, FollowsTheRecoveryCriterion) {
  Grid g({{50, 10, 40}}, {"投入前", "投入直後", "60分後"});
  g.settings.recoveryCriterion = 0.8f;
  DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotChange);
  EXPECT_EQ(judgeCell(dv, g.rec, g.settings, 0, 2), 3);
  g.settings.recoveryCriterion = 0.81f;
  EXPECT_EQ(judgeCell(dv, g.rec, g.settings, 0, 2), 2);
}

TEST(JudgeCell, OutsideTheJudgedCellsGivesNothing) {
  Grid g({{50, 10, 60}, {50, 10, 60}}, {"投入前", "投入直後", "30分後"});
  DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotChange);
  // Columns 0 and 1 come before the elapsed times, column 3 has no label and column 12 lies
  // outside the grid. Rows 2, -1 and 900 hold no data. Such calls must return 0 and leave the
  // latent counts untouched.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 3}, {2, 2}, {-1, 2}, {900, 2}, {0, 12}})
    EXPECT_EQ(judgeCell(dv, g.rec, g.settings, row, col), 0) << row << "," << col;
  for (int i = 0; i < kRowCount; ++i) EXPECT_EQ(dv.latentCount[i], 0);
}

// Columns 3, 4 and 5 read as 30, 30 and 60 minutes, while 5 and 90 are passed over. The result has
// one entry per judged column, in column order, with one level for each row up to lastRow. Row 0
// gets a hit in all three columns, hence its count of 3.
TEST(JudgementPass, JudgesEveryColumnThatReadsAJudgedMinute) {
  Grid g({{50, 10, 11, 11, 11, 30, 11}, {50, 10, 10, 10, 10, 10, 10}},
         {"投入前", "投入直後", "5分後", "30分後", "300分後", "60分後", "90分後"});
  DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotChange);
  dv.latentCount[1] = 7;  // a count left from an earlier drawing
  const auto judged = runJudgementPass(dv, g.rec, g.settings);
  ASSERT_EQ(judged.size(), 3u);
  EXPECT_EQ(judged[0].column, 3);
  EXPECT_EQ(judged[0].minutes, 30);
  EXPECT_EQ(judged[0].levels, (std::vector<int>{3, 0}));
  EXPECT_EQ(judged[1].column, 4);
  EXPECT_EQ(judged[1].minutes, 30);
  EXPECT_EQ(judged[1].levels, (std::vector<int>{3, 0}));
  EXPECT_EQ(judged[2].column, 5);
  EXPECT_EQ(judged[2].minutes, 60);
  EXPECT_EQ(judged[2].levels, (std::vector<int>{2, 0}));
  EXPECT_EQ(dv.latentCount[0], 3);
  EXPECT_EQ(dv.latentCount[1], 0);
}

// A drawing without judgement must not show old hits, so the pass clears the counts even when it
// judges nothing. The planted 5 therefore becomes 1 after a run and 0 otherwise, never 6.
TEST(JudgementPass, RunsOnlyForTheChangeKindWithAutomaticJudgement) {
  Grid g({{50, 10, 30}, {50, 10, 30}}, {"投入前", "投入直後", "30分後"});
  struct Case {
    int kind;
    std::int16_t autoJudge;
    bool runs;
  };
  for (const Case c : {Case{kPlotChange, 1, true}, Case{kPlotChange, 0, false}, Case{kPlotMeasured, 1, false},
                       Case{kPlotRecovery, 1, false}}) {
    g.settings.autoJudge = c.autoJudge;
    DerivedValues dv = computeDerivedValues(g.rec, g.settings, c.kind);
    dv.latentCount[0] = 5;
    const auto judged = runJudgementPass(dv, g.rec, g.settings);
    EXPECT_EQ(judged.empty(), !c.runs) << c.kind << " " << c.autoJudge;
    EXPECT_EQ(dv.latentCount[0], c.runs ? 1 : 0) << c.kind << " " << c.autoJudge;
  }
}

// Values around the one cell that can take a step: its neighbours above and below in the same
// column, and its own value one column earlier.
struct StepCase {
  const char* what;
  float depthAbove, depthHere;
  float before, above, here, below;  // column 3 of rows 0, 1, 2; "before" is column 2 of row 1
  float sum;                         // flowSum of row 1 at column 3
};

// A step needs the value to exceed the previous column's and the profile to keep rising or falling
// through the row. With 10, 20, 30 at rising depths it is 20 - 10 = 10, and listing the depths
// upward turns it to -10. Equality in time or depth gives 0. The first and last rows lack a
// neighbour and stay 0.
TEST(FlowSums, StepOfTheMiddleRow) {
  const StepCase cases[] = {
      {"grows, profile rising with depth", 1, 2, 0, 10, 20, 30, 10},
      {"grows, profile falling with depth", 1, 2, 0, 30, 20, 10, -10},
      {"depths listed upward turn the sign", 3, 2, 0, 10, 20, 30, -10},
      {"equal depths give no step", 2, 2, 0, 10, 20, 30, 0},
      {"does not grow", 1, 2, 20, 10, 20, 30, 0},
      {"falls", 1, 2, 25, 10, 20, 30, 0},
      {"profile turns at the row", 1, 2, 0, 10, 20, 15, 0},
      {"flat profile", 1, 2, 0, 20, 20, 20, 0},
  };
  for (const auto& c : cases) {
    Grid g({{0, 0, 0, c.above}, {0, 0, c.before, c.here}, {0, 0, 0, c.below}}, {"a", "b", "c", "d"});
    g.rec.depths[0] = c.depthAbove;
    g.rec.depths[1] = c.depthHere;
    // The row below lies 7 m or less away, unlike the 1 m step above it, and the expected sums
    // remain 10 or -10, so this distance does not scale the step.
    g.rec.depths[2] = 9;
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
    EXPECT_EQ(dv.flowSum[1][3], c.sum) << c.what;
    EXPECT_EQ(dv.flowSum[0][3], 0.0f) << c.what;
    EXPECT_EQ(dv.flowSum[2][3], 0.0f) << c.what;
  }
}

// Five rows 1..5 m whose value rises with depth and grows at every elapsed column.
Grid risingProfile(std::vector<std::string> labels) {
  // Each value is 10 more than the one above it and, from column 4 on, 10 more than the one to its
  // left. Every inner row therefore gains 10 per used flow column. Column 1 is 0, which keeps the
  // rows out of the curves but does not stop the flow sums.
  std::initializer_list<std::vector<float>> rows = {
      {0, 0, 0, 10, 20, 30, 40, 50, 60, 70}, {0, 0, 0, 20, 30, 40, 50, 60, 70, 80},
      {0, 0, 0, 30, 40, 50, 60, 70, 80, 90}, {0, 0, 0, 40, 50, 60, 70, 80, 90, 100},
      {0, 0, 0, 50, 60, 70, 80, 90, 100, 110}};
  return Grid(rows, std::move(labels));
}

// flowSum is a running total across the columns. In row 2 it starts with 10 at column 3 and
// reaches 40 at column 6, after four steps. Column 7 holds data but has no label, so it stays 0.
TEST(FlowSums, RunOverTheElapsedColumnsInUse) {
  {
    Grid g = risingProfile({"a", "b", "c", "d", "e", "f", "g"});
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
    EXPECT_EQ(dv.lastFlowColumn, 6);
    EXPECT_EQ(dv.flowSum[2][3], 10.0f);
    EXPECT_EQ(dv.flowSum[2][6], 40.0f);
    EXPECT_EQ(dv.flowSum[2][7], 0.0f);
    EXPECT_EQ(dv.flowClass[2], 1);
  }
  {
    // An empty column restarts the sum.
    Grid g = risingProfile({"a", "b", "c", "d", "", "f", "g"});
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
    EXPECT_EQ(dv.flowSum[2][4], 0.0f);
    EXPECT_EQ(dv.flowSum[2][5], 10.0f);  // column 4 plots 0, so column 5 grew
    EXPECT_EQ(dv.flowSum[2][6], 20.0f);
  }
  {
    // Flow steps start at column 3, so three labels leave no flow column. lastFlowColumn is then
    // -1 and must not be used as an index, and all classes and codes remain 0.
    Grid g = risingProfile({"a", "b", "c"});
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
    EXPECT_EQ(dv.lastFlowColumn, -1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dv.flowClass[i], 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dv.flowDirection[i], 0);
  }
}

// The sums at column 3 are 0, 10, 10, 10, 0, which give the classes 0, 1, 1, 1, 0. Smoothing
// changes nothing here, and the end rows take their codes 3 and 4 from the class 1 next to them.
TEST(FlowDirection, ProfileGivesClassesFilterAndCodes) {
  Grid g = risingProfile({"a", "b", "c", "d"});
  const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
  const int classes[] = {0, 1, 1, 1, 0};
  const int codes[] = {3, 1, 1, 1, 4};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dv.flowClass[i], classes[i]) << i;
    EXPECT_EQ(dv.smoothedClass[i], classes[i]) << i;
    EXPECT_EQ(dv.flowDirection[i], codes[i]) << i;
  }
}

TEST(FlowDirection, FewerThanTwoRowsGiveZeros) {
  for (int last : {-1, 0}) {
    Grid g = risingProfile({"a", "b", "c", "d"});
    g.rec.lastRow = static_cast<std::int16_t>(last);
    const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
    // The flow column follows from the labels alone, so it is found even when there are too few
    // rows for a profile.
    EXPECT_EQ(dv.lastFlowColumn, 3);
    for (int i = 0; i < kRowCount; ++i) {
      EXPECT_EQ(dv.flowClass[i], 0);
      EXPECT_EQ(dv.smoothedClass[i], 0);
      EXPECT_EQ(dv.flowDirection[i], 0);
      EXPECT_EQ(dv.flowSum[i][3], 0.0f);
    }
  }
  EXPECT_EQ(flowClassesOf({-5}), (std::vector<int>{0}));
  EXPECT_EQ(neighbourFilter({1}), (std::vector<int>{0}));
  EXPECT_EQ(directionCodes({1}), (std::vector<int>{0}));
  EXPECT_TRUE(directionCodes({}).empty());
}

// An lastRow beyond the grid would make the loops run past the arrays. Too large a value becomes
// kMaxRow, and anything below -1 becomes -1, the empty record.
TEST(FlowDirection, OutOfRangeLastRowIsClamped) {
  Grid g = risingProfile({"a", "b", "c", "d"});
  g.rec.lastRow = 2000;
  const DerivedValues dv = computeDerivedValues(g.rec, g.settings, kPlotMeasured);
  EXPECT_EQ(dv.lastRow, kMaxRow);
  g.rec.lastRow = -40;
  EXPECT_EQ(computeDerivedValues(g.rec, g.settings, kPlotMeasured).lastRow, -1);
}

struct ClassCase {
  std::vector<float> sums;
  std::vector<int> classes;
};

TEST(FlowClasses, SplitTheSumsAtFractionsOfTheirExtremes) {
  const ClassCase cases[] = {
      // min −10, max 5: below −2 is −1, above 1.5 is 1.
      {{0, -10, -2.1f, -2, 1.5f, 1.6f, 5}, {0, -1, -1, 0, 0, 1, 1}},
      {{0, 0, 0}, {0, 0, 0}},
      // Only positive sums: min is 0 from the first row, so nothing is −1.
      {{0, 10, 3, 3.1f}, {0, 1, 0, 1}},
      {{0, -10, -1.9f}, {0, -1, 0}},
      // Every row negative: the first row's own sum is the maximum.
      {{-4, -10, -1}, {-1, -1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(flowClassesOf(c.sums), c.classes);
}

struct FilterCase {
  std::vector<int> classes;
  std::vector<int> smoothed;
};

// An inner row whose two neighbours agree takes their class. Otherwise it keeps its own if it
// matches one of them and becomes 0 if not. An end row becomes 0 unless it matches its single
// neighbour. Neighbours are read from the input, not from rows already replaced: {1, 0, 1} gives
// {0, 1, 0}, whereas working in place would lose the middle 1.
TEST(NeighbourFilter, ReplacesLoneClasses) {
  const FilterCase cases[] = {
      {{1, 0, 1}, {0, 1, 0}},
      {{1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}},
      {{-1, -1, 1, -1, -1}, {-1, -1, -1, -1, -1}},
      {{1, 1, 0, -1, -1}, {1, 1, 0, -1, -1}},
      {{1, 1, -1, 0, 0}, {1, 1, 0, 0, 0}},
      {{0, 1, 1, 0}, {0, 1, 1, 0}},
      {{1, 1}, {1, 1}},
      {{1, -1}, {0, 0}},
      {{-1, -1, -1}, {-1, -1, -1}},
  };
  for (const auto& c : cases) EXPECT_EQ(neighbourFilter(c.classes), c.smoothed);
}

struct CodeCase {
  std::vector<int> smoothed;
  std::vector<int> codes;
};

// Class 1 gives code 1 and class -1 gives code 2. A 0 takes its code from the nearest classes: 3
// when a 1 lies below or a -1 above, 4 when a 1 lies above or a -1 below. In {1, 0, -1, 0} the
// second row is under a 1 and over a -1, so both sides say 4, and the last row, under the -1, gets
// 3. With no class other than 0, all codes are 0.
TEST(DirectionCodes, FollowTheClassesAboveAndBelow) {
  const CodeCase cases[] = {
      {{0, 0, 1, 0, 0}, {3, 3, 1, 4, 4}},
      {{0, 0, -1, 0, 0}, {4, 4, 2, 3, 3}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 0, -1, 0}, {1, 4, 2, 3}},
      {{-1, 0, 1, 0}, {2, 3, 1, 4}},
      {{0, -1, 0, 1, 0}, {4, 2, 3, 1, 4}},
      {{1, 1}, {1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(directionCodes(c.smoothed), c.codes);
}

}  // namespace
}  // namespace kelvora
