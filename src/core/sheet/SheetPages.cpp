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
  // The change values are those of the whole record on every page: computed once.
  const DerivedValues values = sheetChangeValues(record, settings);
  for (int p = 1; p <= pages; ++p) {
    const bool drawn = doc.appendPage(kSheetPage, [&](DrawingSurface& surface, double, double) {
      SheetState state = paperSheetState(pages, p);
      drawRecordSheetPage(surface, record, values, state);
    });
    if (!drawn) return std::nullopt;
  }
  return pages;
}

WriteResult saveRecordSheetAsPdf(const std::string& path, MeasurementRecord& record, const AppSettings& settings,
                                 std::optional<int> page, int dpi) {
  PageDocument doc(dpi);
  const bool drawn = page ? appendRecordSheetPage(doc, record, settings, *page)
                          : appendRecordSheetPages(doc, record, settings).has_value();
  if (!drawn) return {false, 0, "the page could not be drawn"};
  return doc.write(path);
}

}  // namespace kelvora
