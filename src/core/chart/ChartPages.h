#pragma once
// The analysis chart on paper pages: the warning where it runs off its page, one depth
// section drawn on a whole page, and every section as a page of a PDF document.

#include <optional>
#include <string>

#include "core/chart/ChartSections.h"
#include "core/pdf/PageDocument.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// The warning shown where the chart runs off its page: "解析図が用紙に収まりません" with the
// depth range, the scale, the plot height needed and the height the page holds.
std::string chartFitWarning(const ChartFit& fit);

// Draws depth section `section` of the record's chart on a whole-page surface of pageHeightMm
// at paper scale with the settings' frame widths.
void drawChartSection(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                      double pageHeightMm, const DepthSection& section);

// Appends every depth section of the chart on the paper to the document, one page each. The
// number of pages appended, or nothing when one could not be drawn.
std::optional<int> appendChartSectionPages(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                           const PageSpec& page);

}  // namespace kelvora
