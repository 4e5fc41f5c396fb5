#pragma once
// The measurement record sheet at full size as pages of a PDF document: A4 landscape at paper
// scale (font scale 1, pen width 3, the frame 12 mm from the left and 22 mm from the top).

#include <optional>
#include <string>

#include "core/pdf/PageDocument.h"
#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"

namespace kelvora {

// The page the record sheet is laid out for: A4 landscape at 600 dpi.
inline constexpr PageSpec kSheetPage{kA4Paper, true, 600};

// Appends every page of the sheet, in order. Recounts the record's rows and computes the
// change values first; a record without rows gives its one empty form. The number of pages
// appended, or nothing when one could not be drawn.
// With `sideBySide`, a sheet of many pages is drawn in parts of a few pages each, as its
// tasks, and the parts appended in order: the document's bytes are the same.
std::optional<int> appendRecordSheetPages(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                          const SideBySide& sideBySide = {});

// Appends page `page` (1-based) alone. False when the page is outside 1..the page count or
// could not be drawn.
bool appendRecordSheetPage(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page);

// Writes the sheet as a PDF file safely: every page, or only `page` when one is given; pens
// are pixels at dpi.
WriteResult saveRecordSheetAsPdf(const std::string& path, MeasurementRecord& record, const AppSettings& settings,
                                 std::optional<int> page = std::nullopt, int dpi = kSheetPage.dpi);

}  // namespace kelvora
