#pragma once
// The pages of a chart deeper than its paper, and the electronic data sheet's PDF twin of the
// delivery: the chart (every depth section, A4 portrait) followed by the record sheet, fonts
// embedded, not encrypted, titled with the survey name and the boring number.

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/ChartSections.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"
#include "render/PageTarget.h"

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
std::optional<int> appendChartSectionPages(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                           const PageOptions& page);

// The document title of a survey's twin: the survey name and the boring number.
std::string deliveryPdfTitle(const MeasurementRecord& record);

struct DeliveryPdf {
  QByteArray bytes;    // empty when the document could not be drawn
  int chartPages = 0;  // the depth sections of the chart
  int sheetPages = 0;  // the pages of the record sheet
  ChartFit fit;        // how the record's range sits on the chart's page
};

// The twin of a survey's data sheet: the chart's sections on A4 portrait, then the record
// sheet's pages on A4 landscape, at 600 dpi, titled deliveryPdfTitle. The record's scale
// denominator must be the chart's.
DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings);

}  // namespace kelvora
