#pragma once
// The steps of one chart drawing and what they share. Internal to the chart drawing.

#include <array>

#include "core/chart/ChartCanvas.h"
#include "core/chart/ChartPage.h"
#include "core/chart/DerivedValues.h"
#include "core/chart/ValueAxis.h"

namespace kelvora {

// The fixed geometry of one drawing. frameX are millimetres from the left frame edge:
// stratum column 0–20 (divider at 10), water-level column 20–30, plot area 30–140 with the
// value axis from 35, judgement column 140–160. frameY are millimetres above the plot
// bottom: 0 plot bottom, plotHeight plot top, +10 top of the column-title row, +17.5, +25,
// +32.5 the header row lines, +40 the header and frame top.
struct ChartContext {
  ChartCanvas& canvas;
  const MeasurementRecord& record;
  const AppSettings& settings;
  DerivedValues& values;
  ChartPageSetup setup;
  int plotKind = 0;
  float depthFrom = 0, depthTo = 0, scaleDenominator = 200;
  float plotHeight = 0;
  std::array<float, 8> frameX{0, 10, 20, 30, 35, 135, 140, 160};
  std::array<float, 8> frameY{};
  ValueAxis axis;

  // Height above the plot bottom of a depth (depth grows downward on the page).
  float depthToY(float depthM) const { return plotHeight - (depthM - depthFrom) * 1000.0f / scaleDenominator; }
  // True for a depth inside the plotted range (whichever way it runs), where curves, markers
  // and marks are drawn.
  bool inDepthRange(float depthM) const {
    return depthFrom <= depthTo ? depthM >= depthFrom && depthM <= depthTo : depthM >= depthTo && depthM <= depthFrom;
  }
};

// Header and column lines, judgement dividers (steps 2 and 3).
void drawFrameLines(ChartContext& ctx);
// Depth ticks, labels and grid lines (step 5).
void drawDepthScale(ChartContext& ctx);
// Header labels, column titles, water-level title, depth unit, minute labels (step 6).
void drawTitles(ChartContext& ctx);
// Header values (step 7).
void drawHeaderValues(ChartContext& ctx);
// Stratum column (step 8).
void drawStratumColumn(ChartContext& ctx);
// Water-level marks (step 9).
void drawWaterLevelMarks(ChartContext& ctx);
// Chart name and credit text (step 10).
void drawChartName(ChartContext& ctx);
// Notes box (step 11).
void drawNotes(ChartContext& ctx);
// Legend (step 12).
void drawLegend(ChartContext& ctx);
// Curves and markers (step 13).
void drawCurves(ChartContext& ctx);
// Judgement bars and flow-direction arrows (step 14).
void drawJudgement(ChartContext& ctx);
// The number of characters before the decimal point of v (1 below 10, … up to 8), plus 1
// when v is negative; the stratum column's depth labels are placed by it.
int digitCount(float v);

// Outer frame (step 15).
void drawOuterFrame(ChartContext& ctx);

}  // namespace kelvora
