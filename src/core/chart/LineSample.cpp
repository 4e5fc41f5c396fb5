/*
 * Turns a column's style into colour, pen and marker decisions, which drawLineSample applies in a
 * fixed order: clear, scale, line, then marker on top.
 */
#include "core/chart/LineSample.h"

#include "core/record/FixedTables.h"

namespace kelvora {

Rgb columnColor(const ColumnStyle& style) { return paletteColor(style.colorIndex); }

void setColumnPen(DrawingSurface& surface, const ColumnStyle& style) {
  surface.DrawWidth(style.lineWidth);
  surface.DrawStyle(style.lineStyle);
}

bool columnMarkerShown(const ColumnStyle& style) {
  return !style.marker.empty() && style.marker != "なし" && style.markerSize > 0.0f;
}

void drawLineSample(DrawingSurface& surface, const ColumnStyle& style, bool labelled) {
  surface.Cls();
  // Returns only after Cls, so a column without a label leaves an empty box, not its earlier
  // sample.
  if (!labelled) return;
  surface.Scale(0, 0, kSampleWidth, kSampleHeight);
  setColumnPen(surface, style);
  const Rgb color = columnColor(style);
  surface.Line(5, 135, 580, 135, color);
  if (!columnMarkerShown(style)) return;
  surface.FontName(kFontGothic);
  surface.FontSize(style.markerSize);
  surface.ForeColor(color);
  // Measured once font and size are set, as both change the text's extent; 293 is the line's
  // middle, (5 + 580) / 2 = 292.5, rounded up.
  surface.CurrentX(293 - surface.TextWidth(style.marker) / 2);
  surface.CurrentY(140 - surface.TextHeight(style.marker) / 2);
  surface.Print(style.marker);
}

}  // namespace kelvora
