#pragma once
// How a time column's curve is drawn, shared by the chart (curves and legend) and the line
// samples of the chart format dialog, so that a sample shows what the chart will draw.

#include "core/draw/DrawingSurface.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// The column's colour from the sixteen-colour palette (a code outside it is clamped).
Rgb columnColor(const ColumnStyle& style);

// The column's pen: its line width in device pixels (a width below 1 draws 1 pixel wide) and
// its line style (0 solid, 1 dashed, 2 dotted; other codes draw solid).
void setColumnPen(DrawingSurface& surface, const ColumnStyle& style);

// True when the column's marker is drawn: a symbol other than "なし" at a size above 0 points
// (a size of 0 or less draws no marker).
bool columnMarkerShown(const ColumnStyle& style);

// The user extent of a sample box.
inline constexpr float kSampleWidth = 585.0f;
inline constexpr float kSampleHeight = 270.0f;

// The line sample of one row of the chart format dialog on a box's surface: the box is
// cleared; for a column whose time label is not empty, in user units (0, 0)-(585, 270), the
// line (5, 135)-(580, 135) with the column's pen and colour, then its marker in the column's
// colour, "ＭＳ ゴシック" at its size in points, centred on (293, 140).
void drawLineSample(DrawingSurface& surface, const ColumnStyle& style, bool labelled);

}  // namespace kelvora
