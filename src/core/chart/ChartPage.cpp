/*
 * Draws one whole chart page by running the steps of ChartParts.h in a fixed order over a shared
 * ChartContext. drawAnalysisChart sets the surface's units and origin, recounts the rows and
 * settles the depth range, from which the plot height and the frame lines follow. The derived
 * values come next, because the axis maximum is taken from them and the curves need both. The
 * context refers to the canvas, record and values, so what one step stores there is seen by later
 * ones.
 */
#include "core/chart/ChartPage.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/chart/ChartParts.h"

namespace kelvora {

ChartPageSetup printerPageSetup(const AppSettings& settings, float pageHeightMm) {
  ChartPageSetup s;
  s.pageScale = 1.0f;
  s.pageHeightMm = pageHeightMm;
  s.thinWidthPx = settings.frameLineWidths[0];
  s.thickWidthPx = settings.frameLineWidths[1];
  return s;
}

std::pair<float, float> chartDepthRange(const MeasurementRecord& record) {
  const auto& range = record.format.depthRange;
  const std::pair<float, float> stored{range[1], range[2]};
  // A NaN end makes the comparison false and so counts as an empty range. A stored {0, 0, 0} with
  // boringDepth 12.5 gives 0 .. 12.5.
  if (range[0] != 0.0f || range[2] > range[1]) return stored;
  if (record.boringDepth > 0.0f && std::isfinite(record.boringDepth)) return {0.0f, record.boringDepth};
  // Starting at 0 ignores negative depths; when no row is deeper than 0, the stored range is
  // returned.
  float deepest = 0.0f;
  for (int r = 0; r <= std::min<int>(record.lastRow, kMaxRow); ++r) {
    if (std::isfinite(record.depths[r])) deepest = std::max(deepest, record.depths[r]);
  }
  return deepest > 0.0f ? std::pair<float, float>{0.0f, deepest} : stored;
}

void drawAnalysisChart(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                       const ChartPageSetup& setup, std::optional<DepthSection> section) {
  const float denominator = record.scaleDenominator;
  // Written as a negation so that NaN also ends here.
  if (!(denominator > 0.0f) || !std::isfinite(denominator)) return;
  const float s = setup.pageScale > 0.0f && std::isfinite(setup.pageScale) ? setup.pageScale : 1.0f;

  // Step 1: millimetre units with the origin leftMargin right of the left edge and
  // bottomMargin + 5 mm above the bottom of the page.
  surface.ScaleMode(kScaleMillimetres);
  surface.ScaleLeft(-static_cast<float>(record.format.leftMargin) * s);
  // For a 297 mm page with bottomMargin 20 and scale 1 the top edge is −272, which puts y = 0 at
  // 25 mm above the bottom edge.
  surface.ScaleTop(-(setup.pageHeightMm - static_cast<float>(record.format.bottomMargin) - 5.0f) * s);
  surface.FontName(kFontPGothic);
  surface.ForeColor(kBlack);
  surface.DrawStyle(0);
  surface.DrawWidth(setup.thinWidthPx);
  // Done before chartDepthRange and drawCurves, which both read lastRow.
  record.recountRows();

  ChartCanvas canvas(surface, s);
  const int kind = std::clamp<int>(record.format.plotKind, 0, 2);
  DerivedValues values;
  ChartContext ctx{canvas, record, settings, values, setup, kind, 0, 0, denominator, 0, {0, 10, 20, 30, 35, 135, 140, 160}, {}, {}};
  ctx.setup.pageScale = s;
  ctx.plotKind = kind;
  if (section) {
    ctx.depthFrom = section->fromM;
    ctx.depthTo = section->toM;
  } else {
    std::tie(ctx.depthFrom, ctx.depthTo) = chartDepthRange(record);
  }
  ctx.scaleDenominator = denominator;
  // Metres to millimetres at the chart's scale: 20 m at 1/200 gives 100 mm.
  ctx.plotHeight = (ctx.depthTo - ctx.depthFrom) * 1000.0f / denominator;
  if (!std::isfinite(ctx.plotHeight)) ctx.plotHeight = 0.0f;
  const float h = ctx.plotHeight;
  ctx.frameY = {0.0f, h, h + 10.0f, h + 17.5f, h + 25.0f, h + 32.5f, h + 40.0f, h + 40.0f};

  drawFrameLines(ctx);                                  // steps 2, 3

  canvas.size(10.5f);                                   // step 4
  values = computeDerivedValues(record, settings, kind);
  values.axisMax = axisMaxFor(values, record);
  ctx.axis = ValueAxis::make(values.axisMax, record.format.logScale != 0);
  ctx.frameX[5] = ctx.axis.linearEndX;
  drawValueAxis(canvas, ctx.axis, kind, h, setup.thinWidthPx);

  drawDepthScale(ctx);                                  // step 5
  drawTitles(ctx);                                      // step 6
  drawHeaderValues(ctx);                                // step 7
  drawStratumColumn(ctx);                               // step 8
  drawWaterLevelMarks(ctx);                             // step 9
  drawChartName(ctx);                                   // step 10
  drawNotes(ctx);                                       // step 11
  drawLegend(ctx);                                      // step 12
  drawCurves(ctx);                                      // step 13
  drawJudgement(ctx);                                   // step 14
  // Drawn last so that the thick frame lies over the thin lines that end on it.
  drawOuterFrame(ctx);                                  // step 15
}

}  // namespace kelvora
