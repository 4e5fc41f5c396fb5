#include "render/SheetPrinting.h"

#include <QPrinter>

#include "core/sheet/RecordSheet.h"
#include "render/PrinterService.h"
#include "render/QPainterSurface.h"

namespace kelvora {

bool appendRecordSheetPage(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page) {
  recountSheetRows(record);
  if (page < 1 || page > sheetPageCountFor(record.lastRow)) return false;
  return doc.appendPage(kSheetPaper, kSheetLandscape, [&](DrawingSurface& surface, double, double) {
    drawRecordSheetPaperPage(surface, record, settings, page);
  });
}

std::optional<int> appendRecordSheetPages(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings) {
  recountSheetRows(record);
  const int pages = sheetPageCountFor(record.lastRow);
  for (int p = 1; p <= pages; ++p)
    if (!appendRecordSheetPage(doc, record, settings, p)) return std::nullopt;
  return pages;
}

WriteResult saveRecordSheetAsPdf(const std::string& path, MeasurementRecord& record, const AppSettings& settings,
                                 std::optional<int> page) {
  PdfDocument doc(600);
  const bool drawn = page ? appendRecordSheetPage(doc, record, settings, *page)
                          : appendRecordSheetPages(doc, record, settings).has_value();
  if (!drawn) return {false, 0, "the page could not be drawn"};
  return doc.write(path);
}

std::optional<PrinterPaper> currentPrinterPaper(const CurrentPrinter& printer) {
  if (!printer.available()) return std::nullopt;
  return PrinterPaper{printer.paperSize(), printer.orientation()};
}

double halfUnprintableWidthMm(const QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  const double paper = layout.fullRect(QPageLayout::Millimeter).width();
  const double printable = layout.paintRect(QPageLayout::Millimeter).width();
  return paper > printable ? (paper - printable) / 2 : 0.0;
}

bool printRecordSheetPageOn(QPrinter& printer, MeasurementRecord& record, const AppSettings& settings, int page,
                            const QString& jobTitle) {
  recountSheetRows(record);
  if (page < 1 || page > sheetPageCountFor(record.lastRow)) return false;
  printer.setDocName(jobTitle);
  QPainterSurface surface(printer, printableAreaGeometry(printer));
  if (!surface.active()) return false;
  const float shift = sheetPrintShiftMm(static_cast<float>(halfUnprintableWidthMm(printer)));
  drawRecordSheetPaperPage(surface, record, settings, page, shift);
  surface.EndDoc();
  return true;
}

}  // namespace kelvora
