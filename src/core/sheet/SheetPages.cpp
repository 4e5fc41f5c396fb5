#include "core/sheet/SheetPages.h"

#include "core/sheet/RecordSheet.h"

namespace kelvora {

bool appendRecordSheetPage(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page) {
  recountSheetRows(record);
  if (page < 1 || page > sheetPageCountFor(record.lastRow)) return false;
  return doc.appendPage(kSheetPage, [&](DrawingSurface& surface, double, double) {
    drawRecordSheetPaperPage(surface, record, settings, page);
  });
}

std::optional<int> appendRecordSheetPages(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings) {
  recountSheetRows(record);
  const int pages = sheetPageCountFor(record.lastRow);
  for (int p = 1; p <= pages; ++p)
    if (!appendRecordSheetPage(doc, record, settings, p)) return std::nullopt;
  return pages;
}

}  // namespace kelvora
