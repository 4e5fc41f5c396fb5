#pragma once
// The analysis chart (解析図): one page drawn on the current drawing surface.

#include <optional>
#include <utility>

#include "core/draw/DrawingSurface.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// A depth range in metres, from above to below (depth grows downward).
struct DepthSection {
  float fromM = 0.0f;
  float toM = 0.0f;
  bool operator==(const DepthSection&) const = default;
};

// What the caller of a chart drawing chooses: the surface scale and the frame line widths.
struct ChartPageSetup {
  float pageScale = 1.0f;      // surface millimetres per page millimetre (1 on paper)
  float pageHeightMm = 297.0f; // height of the printer page, for the chart origin
  int thinWidthPx = 1;         // thin frame lines, device pixels
  int thickWidthPx = 2;        // the outer frame, device pixels
};

// The depth range the chart draws, from and to (m): the stored range, except when 全て is
// chosen (depthRange[0] == 0) and the stored range is empty (end not deeper than start, as after
// New or for a damaged file): then 0 .. 掘削深さ, or 0 .. the deepest depth of rows 0..lastRow
// when 掘削深さ is 0 too. The record is not changed.
std::pair<float, float> chartDepthRange(const MeasurementRecord& record);

// The frame widths on paper: the settings' frameLineWidths (thin, thick).
ChartPageSetup printerPageSetup(const AppSettings& settings, float pageHeightMm);

// Draws the whole chart page on the surface: recounts the record's rows, computes the
// derived values of the record's plot kind, and draws frame and header, value axis, depth
// scale, stratum column, water-level marks, chart name, notes, legend, curves, judgement
// bars, arrows and the outer frame, in that order. The surface is left in millimetre units
// with the thin width and solid style. A scale denominator that is not positive draws nothing.
// A section, when given, is the depth range drawn in place of the record's (one page of a chart
// deeper than its paper, see ChartSections.h); the record's range is not changed.
void drawAnalysisChart(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                       const ChartPageSetup& setup, std::optional<DepthSection> section = std::nullopt);

}  // namespace kelvora
