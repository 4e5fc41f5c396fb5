// The record sheet on a real printer: kept apart from the sheet's PDF pages so that a
// program that only writes files does not load the printing libraries.

#include <QPrinter>

#include "core/sheet/RecordSheet.h"
#include "render/PrinterService.h"
#include "render/QPainterSurface.h"
#include "render/SheetPrinting.h"

namespace kelvora {

std::optional<PrinterPaper> currentPrinterPaper(const CurrentPrinter& printer) {
  if (!printer.available()) return std::nullopt;
  return PrinterPaper{printer.paperSize(), printer.orientation()};
}

double halfUnprintableWidthMm(const QPrinter& printer) {
  const double paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).width();
  const double printable = printerOwnPrintableAreaMm(printer).width();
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
