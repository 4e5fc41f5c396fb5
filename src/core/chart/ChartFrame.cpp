// The frame of the chart: header and column lines, judgement dividers, the depth scale and
// the outer frame.

#include <cmath>

#include "core/chart/ChartParts.h"
#include "core/text/NumberText.h"

namespace kelvora {

namespace {

// A single-precision depth loop of more steps than this is not a page a user asked for.
constexpr double kMaxDepthSteps = 100000.0;

// True when the depth loops can run: positive whole-metre intervals, a range whose end is
// deeper than its start, and a bounded number of steps.
bool depthLoopRuns(const ChartContext& ctx) {
  const auto& t = ctx.record.format.depthTicks;
  if (t[0] <= 0 || t[1] <= 0 || t[2] <= 0) return false;
  if (!std::isfinite(ctx.depthFrom) || !std::isfinite(ctx.depthTo) || !(ctx.depthTo > ctx.depthFrom)) return false;
  const double steps = (static_cast<double>(ctx.depthTo) - ctx.depthFrom) / t[1];
  // The single-precision loop variable must still move at every step.
  const float far = std::fabs(ctx.depthFrom) > std::fabs(ctx.depthTo) ? ctx.depthFrom : ctx.depthTo;
  return steps <= kMaxDepthSteps && std::nextafter(std::fabs(far), INFINITY) - std::fabs(far) < t[1];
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
  if (!depthLoopRuns(ctx)) return;
  ChartCanvas& c = ctx.canvas;
  const auto& ticks = ctx.record.format.depthTicks;
  const float step = static_cast<float>(ticks[1]);

  c.width(ctx.setup.thinWidthPx);
  c.style(0);
  c.font(kFontPGothic, 8);
  for (float d = ctx.depthFrom; d <= ctx.depthTo; d += step) {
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

  for (float d = ctx.depthFrom; d <= ctx.depthTo; d += step) {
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
