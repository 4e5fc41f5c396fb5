#pragma once
// The electronic data sheet's PDF twin of the delivery: the chart (every depth section, A4
// portrait) followed by the record sheet (A4 landscape), fonts embedded, not encrypted, titled
// with the survey name and the boring number.

#include <string>

#include "core/chart/ChartSections.h"
#include "core/pdf/PageDocument.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"

namespace kelvora {

// The document title of a survey's twin: the survey name and the boring number, each cut as the
// page texts are (to kMaxPaperTextBytes), so a huge name costs the document little.
std::string deliveryPdfTitle(const MeasurementRecord& record);

struct DeliveryPdf {
  std::string bytes;   // empty when the document could not be drawn
  int chartPages = 0;  // the depth sections of the chart
  int sheetPages = 0;  // the pages of the record sheet
  ChartFit fit;        // how the record's range sits on the chart's page
  bool deferredToPainter = false;  // not drawn: it needs the painter, which this thread defers
};

// The twin of a survey's data sheet: the chart's sections on A4 portrait, then the record
// sheet's pages on A4 landscape, at 600 dpi, titled deliveryPdfTitle. The record's scale
// denominator must be the chart's.
// With `sideBySide`, the pages of a long record sheet are drawn as its tasks (the same bytes).
DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings, const SideBySide& sideBySide = {});

}  // namespace kelvora
