#include "core/sheet/SheetPages.h"

#include "core/sheet/RecordSheet.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kelvora {

bool appendRecordSheetPage(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page) {
  recountSheetRows(record);
  if (page < 1 || page > sheetPageCountFor(record.lastRow)) return false;
  return doc.appendPage(kSheetPage, [&](DrawingSurface& surface, double, double) {
    drawRecordSheetPaperPage(surface, record, settings, page);
  });
}

// The pages a part of a sheet drawn side by side holds: a page takes about half a
// millisecond, so a part is worth handing to another thread, and a sheet of 27 pages (800
// rows) goes in seven parts.
constexpr int kSheetPagesPerPart = 4;

std::optional<int> appendRecordSheetPages(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                          const SideBySide& sideBySide) {
  recountSheetRows(record);
  const int pages = sheetPageCountFor(record.lastRow);
  // The change values are those of the whole record on every page: computed once.
  const DerivedValues values = sheetChangeValues(record, settings);
  const MeasurementRecord& drawn = record;
  auto drawPages = [&](PageDocument& into, int first, int last) {
    for (int p = first; p <= last; ++p) {
      const bool ok = into.appendPage(kSheetPage, [&](DrawingSurface& surface, double, double) {
        SheetState state = paperSheetState(pages, p);
        drawRecordSheetPage(surface, drawn, values, state);
      });
      if (!ok) return false;
    }
    return true;
  };
  const int parts = sideBySide ? (pages + kSheetPagesPerPart - 1) / kSheetPagesPerPart : 1;
  if (parts <= 1) return drawPages(doc, 1, pages) ? std::optional<int>(pages) : std::nullopt;
  // The first part is drawn into the document itself, each other into a continuation of it.
  std::vector<std::unique_ptr<PageDocument>> later;
  std::vector<char> drawnWhole(static_cast<std::size_t>(parts), 0);  // by each part's task
  std::vector<std::function<void()>> tasks;
  for (int k = 0; k < parts; ++k) {
    PageDocument& into = k == 0 ? doc : *later.emplace_back(doc.continuation());
    const int first = 1 + k * kSheetPagesPerPart, last = std::min(pages, first + kSheetPagesPerPart - 1);
    tasks.emplace_back([&, k, first, last, into = &into] { drawnWhole[static_cast<std::size_t>(k)] = drawPages(*into, first, last); });
  }
  sideBySide(tasks);
  // A part that could not be drawn leaves its continuation unusable, and so the document.
  bool whole = drawnWhole[0] != 0;
  for (const auto& part : later) whole = doc.appendPagesOf(*part) && whole;
  return whole ? std::optional<int>(pages) : std::nullopt;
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
