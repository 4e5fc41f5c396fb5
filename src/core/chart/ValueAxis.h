#pragma once
// The value axis of the analysis chart: linear from 0 at x 35 mm to the axis maximum at
// x 135 mm, or, with the logarithmic scale, linear from 0 to 1 over 35–85 mm and
// logarithmic from 1 at 85 mm to the maximum at 135 mm.

namespace kelvora {

class ChartCanvas;

struct ValueAxis {
  float axisMax = 1.0f;
  float linearLimit = 1.0f;  // 1 on a logarithmic axis, else axisMax
  float decadeWidth = 0.0f;  // mm per factor of ten above linearLimit; 0 on a linear axis
  float linearEndX = 135.0f; // end of the linear part (frameX[5]): 85 when logarithmic, else 135

  // The axis of one drawing for axisMax (≥ 1) and the logarithmic switch.
  static ValueAxis make(float axisMax, bool logScale);

  // Page x (mm) of a value. On a linear axis every value above axisMax lies at 135; values
  // below 0 lie left of 35 without limit.
  float valueToX(float v) const;
};

// The tick step of the linear part for a linear limit (a whole number): 1 → 0.1, 2–3 → 0.25,
// 4–7 → 0.5, 8–15 → 1, 16–20 → 2, any other value → a tenth of it.
float linearTickStep(float linearLimit);

// Draws the axis line at x 35, the dotted tick lines and their labels (per cent for the
// recovery rate, kind 2) over a plot plotHeightMm high; leaves the thin solid pen and font
// size 10.5 current.
void drawValueAxis(ChartCanvas& canvas, const ValueAxis& axis, int plotKind, float plotHeightMm, int thinWidthPx);

}  // namespace kelvora
