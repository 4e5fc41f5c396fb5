// The judgement column: one coloured bar per judged row in the sub-column of its minute,
// and the flow-direction arrows beside it.

#include <algorithm>

#include "core/chart/ChartParts.h"

namespace kelvora {

namespace {

struct DepthSpan {
  float top, bottom;
};

// The depths a judged row's bar spans: from half-way to the row above to half-way to the row
// below, where those rows are measured, so that consecutive judged rows join into one bar;
// the bar ends at the row's own depth where the measured rows end. The last row in use with
// no measured row above reaches down by half the spacing to the row above (0.25 m when it is
// the only row).
DepthSpan barSpan(const MeasurementRecord& r, int i, int lastRow) {
  const auto& d = r.depths;
  const bool aboveMeasured = i > 0 && r.resistivity[i - 1][1] != 0.0f;
  const bool belowMeasured = i < lastRow && r.resistivity[i + 1][1] != 0.0f;
  if (aboveMeasured) {
    const float top = (d[i - 1] + d[i]) / 2.0f;
    return {top, belowMeasured ? (d[i] + d[i + 1]) / 2.0f : d[i]};
  }
  if (i < lastRow) return {d[i], (d[i] + d[i + 1]) / 2.0f};
  return {d[i], i > 0 ? d[i] + (d[i] - d[i - 1]) / 2.0f : d[i] + 0.25f};
}

const char* arrowSymbol(int code) {
  switch (code) {
    case kDirectionUp: return "↑";
    case kDirectionDown: return "↓";
    case kDirectionRight: return "→";
    case kDirectionLeft: return "←";
    default: return nullptr;
  }
}

}  // namespace

void drawJudgement(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const MeasurementRecord& r = ctx.record;
  const int last = std::clamp<int>(r.lastRow, -1, kMaxRow);
  const auto judged = runJudgementPass(ctx.values, r, ctx.settings);
  for (const ColumnJudgement& column : judged) {
    const int sub = judgementSubColumn(column.minutes);
    if (sub < 0) continue;
    const float x1 = 140.5f + 5.0f * static_cast<float>(sub);
    const float x2 = x1 + 4.0f;
    for (int i = 0; i <= last && i < static_cast<int>(column.levels.size()); ++i) {
      const int level = column.levels[static_cast<std::size_t>(i)];
      if (level < kLevelLatent || level > kLevelDetermined) continue;
      DepthSpan span = barSpan(r, i, last);
      // Bars stay inside the plotted depth range, like the curves.
      const float lo = std::min(span.top, span.bottom), hi = std::max(span.top, span.bottom);
      span.top = std::max(lo, ctx.depthFrom);
      span.bottom = std::min(hi, ctx.depthTo);
      if (span.top > span.bottom) continue;
      c.fillBox(x1, ctx.depthToY(span.top), x2, ctx.depthToY(span.bottom),
                ctx.settings.judgementColors[static_cast<std::size_t>(level - 1)]);
    }
  }

  if (ctx.settings.flowDirectionAnalysis == 0) return;
  c.color(kBlack);
  c.size(8);
  for (int i = 0; i <= last; ++i) {
    if (ctx.values.latentCount[i] < 1 || !ctx.inDepthRange(r.depths[i])) continue;
    if (const char* arrow = arrowSymbol(ctx.values.flowDirection[i])) c.printCentred(136, ctx.depthToY(r.depths[i]), arrow);
  }
}

}  // namespace kelvora
