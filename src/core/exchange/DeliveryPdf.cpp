#include "core/exchange/DeliveryPdf.h"

#include "core/chart/ChartPages.h"
#include "core/exchange/DeliveryNames.h"
#include "core/sheet/SheetPages.h"

namespace kelvora {

std::string deliveryPdfTitle(const MeasurementRecord& record) {
  const std::string boring = boringKey(record.boringNo);
  if (boring.empty()) return record.surveyName;
  if (record.surveyName.empty()) return boring;
  return record.surveyName + " " + boring;
}

DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings) {
  DeliveryPdf d;
  const PageSpec portrait;  // A4 portrait, 600 dpi
  d.fit = chartFit(record, settings, static_cast<float>(portrait.heightMm()));
  PageDocument doc(portrait.dpi);
  doc.setTitle(deliveryPdfTitle(record));
  const auto chartPages = appendChartSectionPages(doc, record, settings, portrait);
  const auto sheetPages = chartPages ? appendRecordSheetPages(doc, record, settings) : std::nullopt;
  const auto bytes = doc.finish();
  d.deferredToPainter = doc.deferredToPainter();
  if (!chartPages || !sheetPages || !bytes) return d;
  d.bytes = *bytes;
  d.chartPages = *chartPages;
  d.sheetPages = *sheetPages;
  return d;
}

}  // namespace kelvora
