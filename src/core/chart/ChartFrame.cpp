// The frame of the chart: header and column lines, judgement dividers, the depth scale and
// the outer frame.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/chart/ChartParts.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

// More steps than this on one page is not a scale a user asked for.
constexpr double kMaxDepthSteps = 100000.0;
// How far beyond the paper's edge a tick may lie and its label still reach the paper.
constexpr double kTickReachMm = 10.0;

// The steps of the depth loops: from depthFrom by the interval, at most to depthTo. Only the
// steps whose tick can reach the paper are taken, so a range far deeper than its page (a
// boring of 95 km at 1/200) costs what a page costs; for a range that fits its page these are
// all the steps, taken as the loop always took them.
struct DepthSteps {
  float first = 0;  // depth of the first step taken
  float last = 0;   // no step deeper than this is taken
};

// The steps when the depth loops can run: positive whole-metre intervals, a range whose end is
// deeper than its start, a bounded number of steps on the page.
std::optional<DepthSteps> depthSteps(const ChartContext& ctx) {
  const auto& t = ctx.record.format.depthTicks;
  if (t[0] <= 0 || t[1] <= 0 || t[2] <= 0) return std::nullopt;
  if (!std::isfinite(ctx.depthFrom) || !std::isfinite(ctx.depthTo) || !(ctx.depthTo > ctx.depthFrom)) return std::nullopt;
  // The single-precision loop variable must still move at every step.
  const float far = std::fabs(ctx.depthFrom) > std::fabs(ctx.depthTo) ? ctx.depthFrom : ctx.depthTo;
  if (!(std::nextafter(std::fabs(far), INFINITY) - std::fabs(far) < t[1])) return std::nullopt;

  // The paper runs from the top edge of the surface (pageHeightMm − bottomMargin − 5 mm above
  // the plot bottom) down by its longer side; y = plotHeight − (d − depthFrom)·1000 / scale.
  const double step = t[1];
  const double from = ctx.depthFrom;
  const double mmPerM = 1000.0 / ctx.scaleDenominator;
  const double topY = static_cast<double>(ctx.setup.pageHeightMm) - ctx.record.format.bottomMargin - 5.0 + kTickReachMm;
  const double bottomY = topY - ctx.canvas.paperMm() - 2.0 * kTickReachMm;
  const double shallowest = from + (ctx.plotHeight - topY) / mmPerM;
  const double deepest = std::min<double>(ctx.depthTo, from + (ctx.plotHeight - bottomY) / mmPerM);
  if (!std::isfinite(shallowest) || !std::isfinite(deepest)) return std::nullopt;
  const double firstStep = std::max(0.0, std::floor((shallowest - from) / step));
  if (from + firstStep * step > deepest) return DepthSteps{1.0f, 0.0f};  // nothing of the range on the page
  if ((deepest - from) / step - firstStep > kMaxDepthSteps) return std::nullopt;
  return DepthSteps{static_cast<float>(from + firstStep * step), static_cast<float>(deepest)};
}

bool isMultiple(double r, int interval) { return std::fmod(r, static_cast<double>(interval)) == 0.0; }

}  // namespace

void drawFrameLines(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const auto& y = ctx.frameY;
  c.width(ctx.setup.thinWidthPx);
  c.style(0);
  for (int i : {1, 2, 5, 6}) c.line(0, y[i], 160, y[i]);
  for (int i : {3, 4}) c.line(0, y[i], 100, y[i]);
  c.line(20, y[2], 20, y[6]);
  for (float x : {50.0f, 70.0f, 100.0f}) c.line(x, y[2], x, y[5]);
  c.line(10, 0, 10, y[1]);
  for (float x : {20.0f, 30.0f, 140.0f}) c.line(x, 0, x, y[2]);

  c.width(1);
  c.style(2);
  for (float x : {145.0f, 150.0f, 155.0f}) c.line(x, 0, x, y[1]);
  c.width(ctx.setup.thinWidthPx);
  c.style(0);
}

void drawDepthScale(ChartContext& ctx) {
  const std::optional<DepthSteps> steps = depthSteps(ctx);
  if (!steps) return;
  ChartCanvas& c = ctx.canvas;
  const auto& ticks = ctx.record.format.depthTicks;
  const float step = static_cast<float>(ticks[1]);

  c.width(ctx.setup.thinWidthPx);
  c.style(0);
  c.font(kFontPGothic, 8);
  for (float d = steps->first; d <= steps->last; d += step) {
    const float y = ctx.depthToY(d);
    const double r = roundHalfEven(d);
    if (!isMultiple(r, ticks[2])) {
      c.line(30, y, 31, y);
      c.line(140, y, 139, y);
      continue;
    }
    if (d != 0.0f) {
      c.line(30, y, 32, y);
      c.printRightTop(140, y + 3.0f, format(std::fabs(d), "0"));
    } else if (ctx.depthFrom < 0.0f) {
      c.printRightTop(140, y + 3.0f, "0");
    }
    c.line(140, y, 138, y);
  }

  for (float d = steps->first; d <= steps->last; d += step) {
    if (!isMultiple(roundHalfEven(d), ticks[0])) continue;
    const float y = ctx.depthToY(d);
    if (d != 0.0f) {
      c.width(1);
      c.style(2);
    } else {
      c.width(ctx.setup.thinWidthPx);
      c.style(0);
    }
    c.line(35, y, 135, y);
  }
  c.width(ctx.setup.thinWidthPx);
  c.style(0);
}

void drawOuterFrame(ChartContext& ctx) {
  ChartCanvas& c = ctx.canvas;
  const float top = ctx.frameY[7];
  c.width(ctx.setup.thickWidthPx);
  c.style(0);
  c.line(0, 0, 0, top);
  c.line(0, 0, 160, 0);
  c.line(160, 0, 160, top);
  c.line(0, top, 160, top);
  c.width(ctx.setup.thinWidthPx);
}

}  // namespace kelvora
