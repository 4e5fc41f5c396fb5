/*
 * Draws a survey's chart and then its record sheet into one PageDocument, under a title made of
 * length-limited texts. The bytes and page counts are handed out only together, when both parts
 * and the finish succeeded.
 */
#include "core/exchange/DeliveryPdf.h"

#include "core/chart/ChartPages.h"
#include "core/draw/PaperText.h"
#include "core/exchange/DeliveryNames.h"
#include "core/sheet/SheetPages.h"

namespace kelvora {

namespace {

// The text cut, as the page texts are, to kMaxPaperTextBytes at a character boundary.
std::string_view cutAsOnPaper(std::string_view text) {
  if (text.size() <= kMaxPaperTextBytes) return text;
  // text[n] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves back,
  // so a character straddling the limit is left out whole.
  std::size_t n = kMaxPaperTextBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

std::string deliveryPdfTitle(const MeasurementRecord& record) {
  const std::string boring(cutAsOnPaper(boringKey(cutAsOnPaper(record.boringNo))));
  const std::string survey(cutAsOnPaper(record.surveyName));
  if (boring.empty()) return survey;
  if (survey.empty()) return boring;
  return survey + " " + boring;
}

DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings, const SideBySide& sideBySide) {
  DeliveryPdf d;
  const PageSpec portrait;  // A4 portrait, 600 dpi
  d.fit = chartFit(record, settings, static_cast<float>(portrait.heightMm()));
  PageDocument doc(portrait.dpi);
  doc.setTitle(deliveryPdfTitle(record));
  const auto chartPages = appendChartSectionPages(doc, record, settings, portrait);
  const auto sheetPages = chartPages ? appendRecordSheetPages(doc, record, settings, sideBySide) : std::nullopt;
  // Runs even when a part failed; a caller then still gets the fit and the deferral flag, with
  // empty bytes and zero page counts.
  const auto bytes = doc.finish(sideBySide);
  d.deferredToPainter = doc.deferredToPainter();
  if (!chartPages || !sheetPages || !bytes) return d;
  d.bytes = *bytes;
  d.chartPages = *chartPages;
  d.sheetPages = *sheetPages;
  return d;
}

}  // namespace kelvora
