// The data of the chart: water-level marks, the legend, and one curve per time column with
// its markers.

#include <algorithm>
#include <cmath>

#include "core/chart/ChartParts.h"
#include "core/chart/LineSample.h"
#include "core/record/FixedTables.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

// The legend's row count, the legend's rows and drawCurves share this test, so the legend lists
// the same columns that the curves are drawn from.
bool columnDrawn(const MeasurementRecord& r, int k) { return r.columnInUse(k) && r.format.columnStyles[k].drawn != 0; }

// Cuts the segment to the plot's height range between 0 and plotHeight (which lies below 0
// when the depth range runs upward); false when nothing is left.
bool clipToPlot(float plotHeight, float& x1, float& y1, float& x2, float& y2) {
  // A NaN makes the comparisons below false and would pass through uncut, so non-finite ends are
  // refused first.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  const float lo = std::min(0.0f, plotHeight), hi = std::max(0.0f, plotHeight);
  if ((y1 < lo && y2 < lo) || (y1 > hi && y2 > hi)) return false;
  // Each end outside the range has the other end inside it or beyond the opposite edge, so
  // the two heights differ wherever an end is moved to an edge.
  auto cut = [&](float& xa, float& ya, float xb, float yb) {
    // With plotHeight 100, the segment (50, 120) to (70, 80) has its first end moved to the edge
    // at 100: x = 50 + 20 · (−20) / (−40) = 60.
    const float edge = ya < lo ? lo : ya > hi ? hi : ya;
    if (edge == ya || yb == ya) return;
    xa = xa + (xb - xa) * (edge - ya) / (yb - ya);
    ya = edge;
  };
  cut(x1, y1, x2, y2);
  // The first end may have moved by now, but it still lies on the same straight line, so the
  // second cut keeps the slope.
  cut(x2, y2, x1, y1);
  return true;
}

// The marker as it can reach the paper, cut once per column.
std::string_view markerOnPaper(ChartCanvas& c, const ColumnStyle& style) { return c.onPaper(style.marker, style.markerSize); }

void printMarker(ChartCanvas& c, const ColumnStyle& style, std::string_view marker, float x, float y) {
  c.size(style.markerSize);
  c.printCentred(x, y, marker);
}

}  // namespace

void drawWaterLevelMarks(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  c.font(kFontPGothic);
  for (int k = 0; k < kTimeColumns; ++k) {
    const float level = ctx.record.waterLevels[k];
    if (level == noWaterLevel || !ctx.inDepthRange(level)) continue;
    const float y = ctx.depthToY(level);
    const Rgb color = paletteColor(ctx.record.format.columnStyles[k].colorIndex);
    c.width(ctx.setup.thinWidthPx);
    c.style(0);
    // A triangle whose tip stands on the water level. The two lineFromPen calls continue from
    // where the previous line ended, so these three calls must stay together and in this order.
    c.line(25, y, 24.3f, y + 1.0f, color);
    c.lineFromPen(25.7f, y + 1.0f, color);
    c.lineFromPen(25, y, color);
    c.line(23.5f, y, 26.5f, y, color);
    c.line(24.1f, y - 0.7f, 25.9f, y - 0.7f, color);
    c.line(24.7f, y - 1.4f, 25.3f, y - 1.4f, color);

    c.color(kBlack);
    c.size(8);
    // A negative level lies above depth 0 and is printed with a plus sign: −0.5 gives "+0.50",
    // while 1.2 gives "1.20".
    const std::string label = level < 0.0f ? "+" + format(std::fabs(level), "0.00") : format(level, "0.00");
    // The label's top is 4 mm above the level, but 2 mm below it when the level is within 5 mm of
    // the plot bottom.
    c.printCentredTop(25, y < 5.0f ? y - 2.0f : y + 4.0f, label);
  }
}

void drawLegend(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const MeasurementRecord& r = ctx.record;
  c.font(kFontGothic, 9);
  c.color(kBlack);
  int n = 0;
  for (int k = 0; k < kTimeColumns; ++k) n += columnDrawn(r, k) ? 1 : 0;
  const int position = std::clamp<int>(r.format.legendPosition, 0, 3);
  const float lx = (position == 0 || position == 2) ? 40.0f : 107.5f;
  // Positions 0 and 1 hang from the plot top, 2 and 3 stand on the plot bottom. There the n column
  // rows and three class rows take 4 mm each: n = 4 gives 30.5, and the last row starts at 6.5 and
  // ends 2.5 mm above the bottom.
  const float ly = position <= 1 ? ctx.plotHeight - 2.5f : 2.5f + 4.0f * static_cast<float>(n + 3);

  int j = 0;
  for (int k = 0; k < kTimeColumns; ++k) {
    if (!columnDrawn(r, k)) continue;
    const ColumnStyle& style = r.format.columnStyles[k];
    const Rgb color = columnColor(style);
    // j advances for drawn columns only, so a skipped column leaves no gap.
    const float row = ly - 4.0f * static_cast<float>(j++);
    c.printAt(lx, row, c.onPaper(r.timeLabels[k], 9.0f));
    setColumnPen(c.surface(), style);
    c.line(lx + 15.0f, row - 2.0f, lx + 25.0f, row - 2.0f, color);
    if (columnMarkerShown(style)) {
      c.color(color);
      printMarker(c, style, markerOnPaper(c, style), lx + 20.0f, row - 2.0f);
      // The marker changed both colour and size; the next row's label needs black and 9 points
      // again.
      c.color(kBlack);
      c.size(9);
    }
  }

  c.width(ctx.setup.thinWidthPx);
  c.style(0);
  const bool judged = ctx.plotKind == kPlotChange && ctx.settings.autoJudge != 0;
  for (int cls = 1; cls <= 3; ++cls) {
    const float row = ly - 4.0f * static_cast<float>(n + cls - 1);
    c.printAt(lx, row, kFlowClassNames[static_cast<std::size_t>(cls)]);
    if (judged) {
      // Class names are indexed from 1, the judgement colours from 0.
      c.fillBox(lx + 17.5f, row, lx + 22.5f, row - 3.0f, ctx.settings.judgementColors[static_cast<std::size_t>(cls - 1)]);
    } else {
      c.box(lx + 17.5f, row, lx + 22.5f, row - 3.0f, kBlack);
    }
  }
}

void drawCurves(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const MeasurementRecord& r = ctx.record;
  const DerivedValues& v = ctx.values;
  // A lastRow of −1 makes both row loops below run zero times; the upper bound keeps the row
  // indexes within kMaxRow.
  const int last = std::clamp<int>(r.lastRow, -1, kMaxRow);
  for (int k = 0; k < kTimeColumns; ++k) {
    if (!columnDrawn(r, k)) continue;
    const ColumnStyle& style = r.format.columnStyles[k];
    const Rgb color = columnColor(style);
    setColumnPen(c.surface(), style);
    for (int i = 1; i <= last; ++i) {
      // A row that is not plotted breaks the curve: its neighbours are not joined across it.
      if (!v.rowPlotted[i] || !v.rowPlotted[i - 1]) continue;
      float x1 = ctx.axis.valueToX(v.plotValues[i - 1][k]), y1 = ctx.depthToY(r.depths[i - 1]);
      float x2 = ctx.axis.valueToX(v.plotValues[i][k]), y2 = ctx.depthToY(r.depths[i]);
      if (clipToPlot(ctx.plotHeight, x1, y1, x2, y2)) c.line(x1, y1, x2, y2, color);
    }
    // Markers follow all segments of their column, so the column's own line does not run over
    // them.
    if (columnMarkerShown(style)) {
      c.color(color);
      const std::string_view marker = markerOnPaper(c, style);
      for (int i = 0; i <= last; ++i) {
        // Unlike a segment, which is cut at the plot's edge, a marker outside the depth range is
        // left out whole.
        if (!v.rowPlotted[i] || !ctx.inDepthRange(r.depths[i])) continue;
        printMarker(c, style, marker, ctx.axis.valueToX(v.plotValues[i][k]), ctx.depthToY(r.depths[i]));
      }
      c.color(kBlack);
      c.size(10.5f);
    }
  }
  c.width(ctx.setup.thinWidthPx);
  c.style(0);
}

}  // namespace kelvora
