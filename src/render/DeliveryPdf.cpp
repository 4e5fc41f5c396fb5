/*
 * Builds one PDF from the depth sections of a chart followed by the pages of the record sheet.
 * renderDeliveryPdf measures the fit, opens the document and passes it to the two appending steps
 * in page order. Each step reports a page count or nothing, and one failure leaves the result
 * without bytes.
 */
#include "render/DeliveryPdf.h"

#include <QSizeF>

#include "core/chart/ChartPage.h"
#include "core/exchange/DeliveryNames.h"
#include "core/text/NumberText.h"
#include "render/SheetPrinting.h"

namespace kelvora {

std::string chartFitWarning(const ChartFit& fit) {
  return "解析図が用紙に収まりません（作図深度 " + format(fit.range.fromM, "0.00") + "～" + format(fit.range.toM, "0.00") +
         " m、縮尺 1/" + shortestSingle(fit.scaleDenominator) + "：必要な高さ " + format(fit.neededMm, "0.0") +
         " mm、用紙の作図範囲 " + format(fit.availableMm, "0.0") + " mm）";
}

void drawChartSection(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                      double pageHeightMm, const DepthSection& section) {
  drawAnalysisChart(surface, record, settings, printerPageSetup(settings, static_cast<float>(pageHeightMm)), section);
}

std::optional<int> appendChartSectionPages(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                           const PageOptions& page) {
  // The height is that of the page as turned, so A4 gives 297 mm in portrait and 210 mm in
  // landscape, and the sections are cut to it.
  const double heightMm = pageSizeMm(page).height();
  const std::vector<DepthSection> sections = chartSections(record, settings, static_cast<float>(heightMm));
  for (const DepthSection& section : sections) {
    const bool drawn = doc.appendPage(page, [&](DrawingSurface& surface, double, double pageHeightMm) {
      drawChartSection(surface, record, settings, pageHeightMm, section);
    });
    // Pages appended before the failure stay in doc, so the caller must discard it.
    if (!drawn) return std::nullopt;
  }
  return static_cast<int>(sections.size());
}

std::string deliveryPdfTitle(const MeasurementRecord& record) {
  // The blank is added only when both parts exist: either one alone is the title, and with both
  // empty the title is empty.
  const std::string boring = boringKey(record.boringNo);
  if (boring.empty()) return record.surveyName;
  if (record.surveyName.empty()) return boring;
  return record.surveyName + " " + boring;
}

DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings) {
  DeliveryPdf d;
  const PageOptions portrait;  // A4 portrait, 600 dpi
  d.fit = chartFit(record, settings, static_cast<float>(pageSizeMm(portrait).height()));
  PdfDocument doc(portrait.dpi);
  doc.setTitle(deliveryPdfTitle(record));
  const auto chartPages = appendChartSectionPages(doc, record, settings, portrait);
  const auto sheetPages = chartPages ? appendRecordSheetPages(doc, record, settings) : std::nullopt;
  const auto bytes = doc.finish();
  // fit is already filled, so a failed result still tells how the range sits on the page; bytes
  // stays empty and both counts stay 0.
  if (!chartPages || !sheetPages || !bytes) return d;
  d.bytes = *bytes;
  d.chartPages = *chartPages;
  d.sheetPages = *sheetPages;
  return d;
}

}  // namespace kelvora
