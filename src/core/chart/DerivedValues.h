#pragma once
// The values the analysis chart and the record sheet plot, computed afresh from the record for
// every drawing: plotted values of one plot kind, the data maximum, the flow-direction tables
// and the flow judgement at 30, 60, 120 and 240 minutes with its latent counts.

#include <array>
#include <vector>

#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// Plot kinds (ChartFormat::plotKind, clamped to 0..2 on use).
inline constexpr int kPlotChange = 0;    // 変化量
inline constexpr int kPlotMeasured = 1;  // 測定値
inline constexpr int kPlotRecovery = 2;  // 回復率

// Flow-direction codes.
inline constexpr int kDirectionNone = 0;
inline constexpr int kDirectionUp = 1;
inline constexpr int kDirectionDown = 2;
inline constexpr int kDirectionRight = 3;
inline constexpr int kDirectionLeft = 4;

// Judgement levels: 0 none, 1 潜在流動 (latent), 2 準確定流動 (semi-determined), 3 確定流動 (determined).
inline constexpr int kLevelNone = 0;
inline constexpr int kLevelLatent = 1;
inline constexpr int kLevelSemiDetermined = 2;
inline constexpr int kLevelDetermined = 3;

// Everything of one computation. Rows beyond lastRow and time columns whose label is empty
// hold 0 (false) everywhere. Every value is finite: a result beyond the single-precision range
// is held as the largest finite value of its sign.
struct DerivedValues {
  int kind = kPlotChange;  // the plot kind computed, 0..2
  int lastRow = -1;        // the record's lastRow the values were computed for, -1..800

  // Plotted value of each row and time column: the change against the value immediately
  // after injection (kind 0, columns 0 and 1 as measured), the measured value (kind 1), or the
  // ratio to the value before injection (kind 2, column 0 is 0; a ratio, 1 = recovered).
  std::array<std::array<float, kTimeColumns>, kRowCount> plotValues{};

  // True for the rows 0..lastRow of the recovery-rate kind whose value before injection is 0:
  // their ratios are undefined and held as 0; they take no part in dataMax.
  std::array<bool, kRowCount> ratioUndefined{};

  // True for the rows 0..lastRow that the curves pass through and that carry markers: the
  // value immediately after injection is present (not 0) and, in the recovery-rate kind, the
  // ratio is defined. A curve segment joins rows i − 1 and i only when both are plotted.
  std::array<bool, kRowCount> rowPlotted{};

  // Smallest whole number ≥ 1 and ≥ every plotted value (column 0 of the recovery-rate kind
  // and rows with ratioUndefined excepted).
  float dataMax = 1.0f;

  // Value-axis maximum of the drawing: the record's plotMax when it is positive and the kind
  // is not the recovery rate, otherwise dataMax. Always ≥ 1.
  float axisMax = 1.0f;

  // Running sum of signed value steps per row over the elapsed columns 3..9 (index = time
  // column; columns 0..2 and columns whose label is empty hold 0).
  std::array<std::array<float, kTimeColumns>, kRowCount> flowSum{};

  // Highest column 3..9 whose label is not empty; -1 when none is.
  int lastFlowColumn = -1;

  // Per row 0..lastRow: flow class -1, 0 or 1; the class after the neighbour filter; and the
  // direction code (kDirection*). All 0 when fewer than two rows are in use.
  std::array<int, kRowCount> flowClass{};
  std::array<int, kRowCount> smoothedClass{};
  std::array<int, kRowCount> flowDirection{};

  // Per row: the number of judged columns at which the row reached the latent-flow threshold
  // in this drawing. 0 until judgeCell or runJudgementPass is called.
  std::array<int, kRowCount> latentCount{};
};

// Computes the plotted values of `kind` (clamped to 0..2) for rows 0..record.lastRow as it
// stands (the chart recounts the rows first), dataMax, axisMax and the flow-direction tables.
// latentCount is all 0. Never fails; a lastRow outside -1..800 is clamped.
DerivedValues computeDerivedValues(const MeasurementRecord& record, const AppSettings& settings, int kind);

// The steps of the flow-direction tables, on the rows 0..lastRow of one computation (the size
// of the argument). With fewer than two rows every result is 0.
// Flow class of each row from its sum S at lastFlowColumn: -1 when S < 0.2 × min S, otherwise
// 1 when S > 0.3 × max S, otherwise 0 (products in single precision).
std::vector<int> flowClassesOf(const std::vector<float>& sums);
// The neighbour filter: a row whose class differs from both neighbours takes theirs when they
// agree and 0 when they do not; the first and last rows keep their class only when it equals
// that of their one neighbour.
std::vector<int> neighbourFilter(const std::vector<int>& classes);
// Direction codes from the filtered classes: 1 up for class 1, 2 down for -1; a row of class
// 0 takes 4 (left) below a class-1 row and 3 (right) below a class -1 row (the nearest non-zero
// class above it counts), and above every non-zero class 3 when the first one below it is 1,
// 4 when it is -1, 0 when there is none.
std::vector<int> directionCodes(const std::vector<int>& smoothed);

// The value-axis maximum for a plot kind: plotMax when plotMax > 0 and kind is not 2,
// otherwise dataMax. The record's plotMax is left as the user set it.
float axisMaxFor(const DerivedValues& values, const MeasurementRecord& record);

// The judgement minute read from the label of time column `col`: the leading number of the
// label's first two characters, or, when that is not 30, 60, 120 or 240, of its first three
// characters, rounded to a whole number (halves to even); 0 when the text has no leading
// number. Columns 0 and 1, columns outside 0..9 and empty labels give 0.
// "30分後" and "300分後" give 30, "120分後" 120, "5分後" 5, "24時間後" 24.
int elapsedMinutes(const MeasurementRecord& record, int col);

// True when `minutes` is one of the judged minutes 30, 60, 120, 240.
bool isJudgedMinute(int minutes);

// The sub-column of a judged minute in the judgement column: 0 for 30, 1 for 60, 2 for 120,
// 3 for 240; -1 for any other minute.
int judgementSubColumn(int minutes);

// The judgement level 0..3 of row `row` at time column `col`, by the rule of the column's
// elapsedMinutes, on the change values of `values` (computed with kind 0); increments
// values.latentCount[row] when the latent-flow rule of that minute holds. A row, column or
// minute outside the judged ones gives 0 and counts nothing. A row whose value before
// injection is 0 is never judged recovered by the 60-minute rule.
int judgeCell(DerivedValues& values, const MeasurementRecord& record, const AppSettings& settings, int row,
              int col);

// The judgement of one judged column: its time column, its minute and the level of every row
// 0..lastRow.
struct ColumnJudgement {
  int column = 0;
  int minutes = 0;
  std::vector<int> levels;
};

// The judgement pass of one chart drawing: zeroes latentCount, then, only when values.kind is
// 0 and settings.autoJudge is on, judges every row at every column 2..9 whose label reads a
// judged minute, in increasing column order. Returns the judged columns (empty when the pass
// does not run).
std::vector<ColumnJudgement> runJudgementPass(DerivedValues& values, const MeasurementRecord& record,
                                              const AppSettings& settings);

}  // namespace kelvora
