#pragma once
// The measurement record sheet at full size: A4 landscape pages of a multi-page PDF, a PDF
// file of every page or of one, and one page as one job on a printer.

#include <QString>
#include <optional>
#include <string>

#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"
#include "core/record/PrinterChoice.h"
#include "core/text/FileIO.h"
#include "render/PageTarget.h"

class QPrinter;

namespace kelvora {

// The paper the record sheet is laid out for.
inline const QPageSize kSheetPaper{QPageSize::A4};
inline constexpr bool kSheetLandscape = true;

// Appends every page of the sheet, in order, to the document as A4 landscape pages at paper
// scale (font scale 1, pen width 3, the frame 12 mm from the left and 22 mm from the top of
// the paper). Recounts the record's rows and computes the change values first; a record
// without rows gives its one empty form. The number of pages appended, or nothing when one
// could not be drawn.
std::optional<int> appendRecordSheetPages(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings);

// Appends page `page` (1-based) alone. False when the page is outside 1..the page count or
// could not be drawn.
bool appendRecordSheetPage(PdfDocument& doc, MeasurementRecord& record, const AppSettings& settings, int page);

// Writes the sheet as a PDF file safely: every page, or only `page` when one is given.
WriteResult saveRecordSheetAsPdf(const std::string& path, MeasurementRecord& record, const AppSettings& settings,
                                 std::optional<int> page = std::nullopt);

// The paper and orientation of a printer as the Windows codes name them (paper 9 = A4,
// orientation 1 portrait, 2 landscape; paper 0 for a size without a code).
struct PrinterPaper {
  int paperCode = 9;
  int orientation = 1;
};

// The paper of the printer the sheet prints on: the current printer's paper code and
// orientation. Nothing when no printer is current (none installed).
std::optional<PrinterPaper> currentPrinterPaper(const CurrentPrinter& printer);

// True unless the paper is A4 landscape, the paper the sheet is laid out for.
inline bool sheetPaperNeedsWarning(const PrinterPaper& p) { return p.paperCode != 9 || p.orientation != 2; }

// Half of the paper width that lies outside the printer's printable area, in millimetres.
double halfUnprintableWidthMm(const QPrinter& printer);

// Prints page `page` (1-based) of the sheet on the printer as one job titled jobTitle: at
// paper scale, addressed from the corner of the printable area, the frame moved left by the
// whole millimetres of the printer's halfUnprintableWidthMm. False when the page is outside
// the pages or the job could not start.
bool printRecordSheetPageOn(QPrinter& printer, MeasurementRecord& record, const AppSettings& settings, int page,
                            const QString& jobTitle);

}  // namespace kelvora
