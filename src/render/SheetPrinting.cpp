/*
 * Bridges PdfDocument to the core's record sheet drawing: the append functions hand over
 * doc.pages(), which selects the core's overloads, and saving builds a document, appends one page
 * or all, then writes it.
 */
#include "render/SheetPrinting.h"

#include "core/sheet/RecordSheet.h"
#include "core/sheet/SheetPages.h"

namespace kelvora {

bool appendRecordSheetPage(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page) {
  return appendRecordSheetPage(doc.pages(), record, settings, page);
}

std::optional<int> appendRecordSheetPages(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings) {
  return appendRecordSheetPages(doc.pages(), record, settings);
}

WriteResult saveRecordSheetAsPdf(const std::string& path, MeasurementRecord& record, const AppSettings& settings,
                                 std::optional<int> page) {
  PdfDocument doc(600);
  const bool drawn = page ? appendRecordSheetPage(doc, record, settings, *page)
                          : appendRecordSheetPages(doc, record, settings).has_value();
  // Returning before write() leaves a file already at path as it was.
  if (!drawn) return {false, 0, "the page could not be drawn"};
  return doc.write(path);
}

}  // namespace kelvora
