/*
 * Converts between a record's chart format and the texts and switches of its dialog, in both
 * directions. A form is filled from the record and settings, its boxes are tidied or rejected as
 * they are edited, and the finished form is checked for refusals before it is written back.
 * Reading and writing share the same conventions, such as 0 for the automatic maximum and a
 * leading code number in each style and colour name, so a change on one side needs the same change
 * on the other.
 */
#include "core/dialogs/ChartFormatForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/draw/Utf8Chars.h"
#include "core/record/AppSettings.h"
#include "core/record/FixedTables.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

std::int16_t wholeNumber(std::string_view text) { return toInt16HalfEven(typedLeadingNumber(text)); }

// The number in the first n characters of a list item ("12明るい赤" gives 12 for n = 2).
std::int16_t leadingCode(std::string_view text, int n) {
  // Counted in characters, not bytes, so a multi-byte character is never cut in half and a
  // full-width digit counts as one.
  const std::vector<std::string_view> chars = utf8Chars(text);
  std::string head;
  for (std::size_t i = 0; i < chars.size() && i < static_cast<std::size_t>(n); ++i) head += chars[i];
  return wholeNumber(head);
}

template <std::size_t N>
std::string nameAt(const std::array<std::string_view, N>& names, int code) {
  // A stored code outside the table must not index past it: a negative code gives the first name,
  // one too large the last.
  return std::string(names[static_cast<std::size_t>(std::clamp(code, 0, static_cast<int>(N) - 1))]);
}

}  // namespace

void setWholeBoringRange(MeasurementRecord& record) {
  // A nonzero first element marks a partial range, whose depths the user chose and which must stay
  // as they are.
  if (record.format.depthRange[0] != 0.0f) return;
  record.format.depthRange[1] = 0.0f;
  record.format.depthRange[2] = record.boringDepth;
}

ChartFormatForm chartFormatForm(const MeasurementRecord& record, const AppSettings& settings) {
  const ChartFormat& f = record.format;
  ChartFormatForm form;
  form.plotKind = std::clamp<int>(f.plotKind, 0, 2);
  form.plotMax = f.plotMax == 0 ? std::string(kAutomaticMax) : format(f.plotMax, "0.0");
  form.logScale = f.logScale != 0;
  form.partialRange = f.depthRange[0] != 0.0f;
  form.range = {format(f.depthRange[1], "0.00"), format(f.depthRange[2], "0.00")};
  for (std::size_t i = 0; i < 3; ++i) form.ticks[i] = format(f.depthTicks[i], "0");
  form.legendPosition = std::clamp<int>(f.legendPosition, 0, 3);
  form.leftMargin = format(f.leftMargin, "0");
  form.bottomMargin = format(f.bottomMargin, "0");
  for (std::size_t k = 0; k < kTimeColumns; ++k) {
    const ColumnStyle& s = f.columnStyles[k];
    ColumnStyleTexts& row = form.columns[k];
    row.lineStyle = nameAt(kLineStyleNames, s.lineStyle);
    row.color = nameAt(kColorNames, s.colorIndex);
    row.width = format(s.lineWidth, "0");
    row.marker = s.marker;
    row.size = format(s.markerSize, "0.0");
    row.drawn = s.drawn != 0;
  }
  form.autoJudge = settings.autoJudge != 0;
  form.flowDirection = settings.flowDirectionAnalysis != 0;
  return form;
}

std::string formatBoxOnLeaving(FormatBox box, std::string_view text) {
  switch (box) {
    case FormatBox::PlotMax:
      // A text without a leading number reads as 0, so an empty or unreadable maximum also turns
      // into the automatic one.
      return typedLeadingNumber(text) != 0.0 ? formatOnLeaving(text, "0.0") : std::string(kAutomaticMax);
    case FormatBox::Range: return formatOnLeaving(text, "0.00");
    case FormatBox::Width: return formatOnLeaving(text, "0");
    case FormatBox::MarkerSize: return formatOnLeaving(text, "0.0");
    case FormatBox::LeftMargin: return formatOnLeaving(text, "0");
    case FormatBox::BottomMargin: {
      // The chart needs room under the plot for its name or credit line.
      if (typedLeadingNumber(text) < 13.0) return "13";
      return formatOnLeaving(text, "0");
    }
  }
  return std::string(text);
}

bool formatBoxOutOfRange(FormatBox box, std::string_view text) {
  // The unrounded number is kept for the single-precision boxes; the whole-number boxes round it
  // further down.
  const double v = typedLeadingNumber(text);
  if (!std::isfinite(v)) return true;
  switch (box) {
    case FormatBox::Range:
    case FormatBox::MarkerSize: return std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max());
    case FormatBox::PlotMax:
    case FormatBox::Width:
    case FormatBox::LeftMargin:
    case FormatBox::BottomMargin: {
      // Rounding comes before the comparison because the stored value is the rounded one: 32767.4
      // still fits, while 32767.5 rounds to 32768 and does not.
      const double r = roundHalfEven(v);
      return r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max();
    }
  }
  return false;
}

ColumnStyle columnStyleOf(const ColumnStyleTexts& row) {
  ColumnStyle s;
  // The lengths match the code prefixes of the names, one digit for line styles and two for
  // colours. A renamed or reordered table entry must keep its number in front, since the code is
  // read from the text and not from its position.
  s.lineStyle = leadingCode(row.lineStyle, 1);
  s.colorIndex = leadingCode(row.color, 2);
  s.lineWidth = wholeNumber(row.width);
  s.marker = row.marker;
  s.markerSize = static_cast<float>(typedLeadingNumber(row.size));
  s.drawn = row.drawn ? 1 : 0;
  return s;
}

// Reports only the first problem found, in the order maximum, depth range, intervals.
FormatRefusal refusedChartFormat(const ChartFormatForm& form) {
  // Taken as typed, 1e40 would be stored as 0, which draws the automatic maximum.
  if (form.plotMax != kAutomaticMax && formatBoxOutOfRange(FormatBox::PlotMax, form.plotMax)) return FormatRefusal::PlotMax;
  if (form.partialRange) {
    const auto from = static_cast<float>(typedLeadingNumber(form.range[0]));
    const auto to = static_cast<float>(typedLeadingNumber(form.range[1]));
    // Compared as the floats that will be stored, so two typed depths that differ only beyond
    // single precision count as equal and are refused. The negated test also refuses equal depths.
    if (!(to > from)) return FormatRefusal::RangeEnd;
  }
  constexpr std::array<FormatRefusal, 3> tickRefusals = {FormatRefusal::MainTicks, FormatRefusal::AuxTicks,
                                                         FormatRefusal::LabelTicks};
  // The test is on the rounded interval: 0.4 becomes 0 and is refused, 0.6 becomes 1 and passes.
  for (std::size_t i = 0; i < 3; ++i)
    if (wholeNumber(form.ticks[i]) <= 0) return tickRefusals[i];
  return FormatRefusal::None;
}

// Checks nothing itself, so refusedChartFormat must have returned None for the same form
// beforehand.
void writeChartFormat(const ChartFormatForm& form, bool formatChanged, MeasurementRecord& record,
                      AppSettings& settings) {
  ChartFormat& f = record.format;
  f.plotKind = static_cast<std::int16_t>(form.plotKind);
  f.plotMax = form.plotMax == kAutomaticMax ? std::int16_t{0} : wholeNumber(form.plotMax);
  // The flag sits in the same float array as the two depths, hence 1.0 and 0.0. The depths are
  // written whichever way it is set.
  f.depthRange[0] = form.partialRange ? 1.0f : 0.0f;
  f.depthRange[1] = static_cast<float>(typedLeadingNumber(form.range[0]));
  f.depthRange[2] = static_cast<float>(typedLeadingNumber(form.range[1]));
  for (std::size_t i = 0; i < 3; ++i) f.depthTicks[i] = wholeNumber(form.ticks[i]);
  f.legendPosition = static_cast<std::int16_t>(form.legendPosition);
  f.leftMargin = wholeNumber(form.leftMargin);
  f.bottomMargin = wholeNumber(form.bottomMargin);
  for (std::size_t k = 0; k < kTimeColumns; ++k) f.columnStyles[k] = columnStyleOf(form.columns[k]);
  settings.autoJudge = form.autoJudge ? 1 : 0;
  settings.flowDirectionAnalysis = form.flowDirection ? 1 : 0;
  // Only ever sets the mark, so an earlier change to the record stays marked when the format was
  // not edited.
  if (formatChanged) record.modified = true;
}

}  // namespace kelvora
