/*
 * Lays out the chart's value axis and draws its ticks. The axis is first built from a maximum and
 * a scale switch, and that result then fixes every position through one value-to-x mapping.
 * Drawing makes two passes, evenly stepped ticks up to the linear limit and then ticks at 1 to 9
 * times each power of ten. The canvas pen is shared state, so it is set before each line.
 */
#include "core/chart/ValueAxis.h"

#include <cmath>

#include "core/chart/ChartCanvas.h"
#include "core/text/NumberText.h"

namespace kelvora {

ValueAxis ValueAxis::make(float axisMax, bool logScale) {
  ValueAxis a;
  // NaN, infinity and anything below 1 become 1. With a maximum of 1 the logarithmic switch has no
  // effect, because the limits are then equal and the linear branch is taken, which avoids
  // dividing by log10(1) = 0.
  a.axisMax = std::isfinite(axisMax) && axisMax >= 1.0f ? axisMax : 1.0f;
  a.linearLimit = logScale ? 1.0f : a.axisMax;
  if (a.linearLimit < a.axisMax) {
    // The 50 mm from 85 to 135 are shared among the decades: a maximum of 100 gives 25 mm each, so
    // the value 10 lies at 110.
    a.decadeWidth = static_cast<float>((135.0 - 85.0) / std::log10(a.axisMax / a.linearLimit));
    a.linearEndX = 85.0f;
  } else {
    a.decadeWidth = 0.0f;
    a.linearEndX = 135.0f;
  }
  return a;
}

float ValueAxis::valueToX(float v) const {
  // Negative values take this branch too, so the logarithm below only sees values above the limit.
  if (v <= linearLimit) return 35.0f + (linearEndX - 35.0f) * v / linearLimit;
  return linearEndX + static_cast<float>(std::log10(v) - std::log10(linearLimit)) * decadeWidth;
}

float linearTickStep(float limit) {
  if (limit == 1.0f) return 0.1f;
  if (limit == 2.0f || limit == 3.0f) return 0.25f;
  if (limit >= 4.0f && limit <= 7.0f) return 0.5f;
  if (limit >= 8.0f && limit <= 15.0f) return 1.0f;
  if (limit >= 16.0f && limit <= 20.0f) return 2.0f;
  return limit * 0.1f;
}

namespace {

void tickLine(ChartCanvas& c, float x, float plotHeight) {
  c.width(1);
  c.style(2);
  c.line(x, 0, x, plotHeight);
}

void tickLabel(ChartCanvas& c, float x, float plotHeight, float value, int plotKind, const char* pattern) {
  const float shown = plotKind == 2 ? value * 100.0f : value;
  c.printCentredBottom(x, plotHeight + 1.0f, format(shown, pattern));
}

}  // namespace

void drawValueAxis(ChartCanvas& c, const ValueAxis& axis, int plotKind, float plotHeight, int thinWidthPx) {
  c.width(thinWidthPx);
  c.style(0);
  c.line(35, 0, 35, plotHeight);
  c.size(9);

  // The ticks end, for the rest of the axis, at the first one beyond the maximum.
  [&] {
    const float step = linearTickStep(axis.linearLimit);
    // A step of zero or less would never end the loop below.
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    int index = 0;
    for (float v = 0.0f; v <= axis.linearLimit; v += step, ++index) {
      if (v > axis.axisMax) return;
      const float x = axis.valueToX(v);
      tickLine(c, x, plotHeight);
      if (index % 2 == 0) tickLabel(c, x, plotHeight, v, plotKind, "0.#");
    }
    // The decade pass: on a logarithmic axis the decades above 1; on a linear axis it adds
    // the line and label at the maximum that the accumulated linear step can miss.
    const int eFrom = static_cast<int>(roundHalfEven(std::log10(axis.linearLimit)));
    const int eTo = static_cast<int>(roundHalfEven(std::log10(axis.axisMax)));
    for (int e = eFrom; e <= eTo; ++e) {
      for (int m = 1; m <= 9; ++m) {
        const float t = static_cast<float>(m) * static_cast<float>(std::pow(10.0, e));
        if (t < axis.linearLimit) continue;
        // Leaves the whole lambda, not just the inner loop. With a logarithmic maximum of 50, eTo
        // rounds up to 2 and the pass stops here at 100.
        if (t > axis.axisMax) return;
        const float x = axis.valueToX(t);
        tickLine(c, x, plotHeight);
        if (t == 1.0f || t == 2.0f || t == 5.0f || t == 10.0f || t == 20.0f || t == 50.0f || t == 100.0f ||
            t == axis.axisMax)
          tickLabel(c, x, plotHeight, t, plotKind, "#0.#");
      }
    }
  }();

  c.width(thinWidthPx);
  c.style(0);
  c.size(10.5f);
}

}  // namespace kelvora
