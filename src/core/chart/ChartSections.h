#pragma once
// Charts deeper than their page. At its scale a long depth range needs more plot height than
// the paper holds (50 m at 1/200 needs 250 mm): such a chart is cut into consecutive depth
// sections that each fit, and every section is drawn as a page of its own with the full
// header (ChartPageSetup::section).

#include <vector>

#include "core/chart/ChartPage.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// Clear paper kept above the highest mark of the chart (the chart name or the credit text):
// the edge most printers cannot reach.
inline constexpr float kChartTopClearanceMm = 5.0f;

// The most sections a chart is cut into; a longer range (only a damaged or hostile file holds
// one) is drawn as one page, as the record says.
inline constexpr int kMaxChartSections = 1000;

// How the record's depth range sits on a page of the given height.
struct ChartFit {
  DepthSection range;          // the depth range the chart draws (chartDepthRange)
  float scaleDenominator = 0;  // the chart scale 1/scaleDenominator
  float neededMm = 0;          // plot height the range needs at that scale
  float availableMm = 0;       // plot height the page holds
  bool fits = true;
};

// The plot height a page of pageHeightMm holds: the page less the chart origin's distance from
// the bottom edge (bottomMargin + 5 mm), the 40 mm header, the text above the frame (the chart
// name's 7 mm when titleOnTop is on, the credit text's 4 mm otherwise) and the clear top edge.
// May be 0 or negative for a page too small for the header.
float chartPlotRoomMm(const MeasurementRecord& record, const AppSettings& settings, float pageHeightMm);

// The record's range, its scale (record.scaleDenominator), the height it needs and the room
// of the page. A range that does not run downward, or a scale that is not positive, counts as
// fitting: the chart draws no plot for it.
ChartFit chartFit(const MeasurementRecord& record, const AppSettings& settings, float pageHeightMm);

// The depth sections of the range fromM..toM at 1/scaleDenominator on a page of plotRoomMm:
// consecutive, covering the range exactly, each at most as tall as the room allows; the first
// starts at fromM, the last ends at toM, and every boundary between them is a whole metre,
// each section after the first as many whole metres as fit. A range that fits, one that does
// not run downward, a scale that is not positive, a room of less than one metre at the scale,
// and a range needing more than kMaxChartSections give the single section fromM..toM.
std::vector<DepthSection> chartSections(float fromM, float toM, float scaleDenominator, float plotRoomMm);

// The sections of the range the record's chart draws (chartDepthRange) on a page of pageHeightMm.
std::vector<DepthSection> chartSections(const MeasurementRecord& record, const AppSettings& settings,
                                        float pageHeightMm);

}  // namespace kelvora
