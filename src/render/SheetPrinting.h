#pragma once
// The measurement record sheet on a printer: the printer's paper and one page as one job.
// Its PDF pages and files are the core's (core/sheet/SheetPages.h).

#include <QString>
#include <optional>
#include <string>

#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"
#include "core/printer/PrinterChoice.h"
#include "core/text/FileIO.h"
#include "core/sheet/SheetPages.h"

class QPrinter;

namespace kelvora {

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
