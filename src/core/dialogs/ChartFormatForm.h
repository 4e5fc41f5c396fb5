#pragma once
// The controls of the chart format dialog (作図書式設定) as plain values: what each box, list,
// option button and check box shows of the record's chart format and the two judgement
// switches, how a box is rewritten when it is left, what ＯＫ refuses and what it writes.
// The dialog only shows such a form and collects it.

#include <array>
#include <string>
#include <string_view>

#include "core/record/MeasurementRecord.h"

namespace kelvora {

struct AppSettings;

// The marker symbols offered in each row's marker list, "なし" (none) first.
inline constexpr std::array<std::string_view, 12> kMarkerNames = {"なし", "×", "○", "△", "□", "▽",
                                                                  "◇", "●", "▲", "■", "▼", "◆"};
// The choices of the value-axis maximum and of the depth-scale intervals.
inline constexpr std::array<std::string_view, 7> kPlotMaxChoices = {"自動", "1", "2", "5", "10", "20", "50"};
inline constexpr std::array<std::string_view, 7> kDepthTickChoices = {"1", "2", "5", "10", "20", "50", "100"};
inline constexpr std::string_view kAutomaticMax = "自動";

// One row of the frame 線種、記号と色, time column k.
struct ColumnStyleTexts {
  std::string lineStyle;  // CmbSensyu: a line-style name, "0実線" …
  std::string color;      // CmbColor: a colour name, "00黒" …
  std::string width;      // TxtFutosa
  std::string marker;     // CmbMark
  std::string size;       // TxtOkisa, points
  bool drawn = true;      // ChkSakuzu
};

struct ChartFormatForm {
  int plotKind = 0;                      // OptSakuzu(0..2)
  std::string plotMax;                   // CmbMax
  bool logScale = false;                 // ChkTaisu (written when clicked, not by ＯＫ)
  bool partialRange = false;             // OptSindo(1) 部分 selected, else OptSindo(0) 全て
  std::array<std::string, 2> range;      // SkSindo(0..1): from, to (m)
  std::array<std::string, 3> ticks;      // CmbMemori(0..2): main grid, auxiliary grid, labels
  int legendPosition = 3;                // OptHanrei(0..3)
  std::string leftMargin, bottomMargin;  // LftMgn, BtmMgn (mm)
  std::array<ColumnStyleTexts, kTimeColumns> columns;
  bool autoJudge = true;                 // ChkHantei
  bool flowDirection = false;            // ChkFlwDir

  bool operator==(const ChartFormatForm&) const = default;
};

// The opening's change to the record itself: when 全て is chosen the depth range becomes the
// whole boring, from 0 to boringDepth (kept even when the dialog is cancelled).
void setWholeBoringRange(MeasurementRecord& record);

// What the dialog shows when it opens: plotMax under "0.0" or "自動" for 0, the range under
// "0.00", the intervals and margins as whole numbers, each row's names from the fixed tables
// (a code outside a table shows the nearest name), the width as a whole number and the size
// under "0.0".
ChartFormatForm chartFormatForm(const MeasurementRecord& record, const AppSettings& settings);

// The boxes that are rewritten when they are left.
enum class FormatBox { PlotMax, Range, Width, MarkerSize, LeftMargin, BottomMargin };

// The text of a box after it is left: a number under the box's pattern (a text that is not a
// number stays as typed); the maximum "自動" when its number is 0; the bottom margin "13"
// when its number is below 13 (the least bottom margin, mm).
std::string formatBoxOnLeaving(FormatBox box, std::string_view text);

// Whether the number a box's text begins with lies outside what its field holds: a 16-bit whole
// number for the maximum, the width and the margins, single precision for the range and the
// size ("1e40", "40000" for a margin). Such a number is not taken: the box shows again what it
// held before it was typed over.
bool formatBoxOutOfRange(FormatBox box, std::string_view text);

// The style a row's controls stand for, as the sample and ＯＫ read them: the number in the
// first character of the line-style name and in the first two of the colour name, the width
// and the size read from their boxes, the marker as it is. Every number of the dialog is the
// leading number of its text, full-width digits read as half-width (typedLeadingNumber).
ColumnStyle columnStyleOf(const ColumnStyleTexts& row);

// What ＯＫ refuses, because the chart cannot be drawn from it.
enum class FormatRefusal {
  None,
  RangeEnd,     // 部分: the end depth is not deeper than the start depth
  MainTicks,    // an interval that rounds to 0 or less: CmbMemori(0)
  AuxTicks,     //                                        CmbMemori(1)
  LabelTicks,   //                                        CmbMemori(2)
  PlotMax,      // 最大値 neither 自動 nor a whole number the chart format can hold (1e40)
};
FormatRefusal refusedChartFormat(const ChartFormatForm& form);

// ＯＫ: writes every field from the form in the order of the dialog (not logScale, which its
// box writes at once), the two judgement switches into settings, and marks the record
// modified when formatChanged (an edit of a control that shows the chart format).
void writeChartFormat(const ChartFormatForm& form, bool formatChanged, MeasurementRecord& record,
                      AppSettings& settings);

}  // namespace kelvora
