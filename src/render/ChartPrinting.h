#pragma once
// The analysis chart at full size on paper: on a printer, or as a PDF page when no printer
// is installed.

#include <string>

#include "core/AppState.h"
#include "core/pdf/PageDocument.h"
#include "core/text/FileIO.h"

class QPrinter;

namespace kelvora {

// Draws the chart on the printer's page at page scale 1 with the settings' frame line
// widths and ends the job (the page goes to the printer). pageHeightMm is the paper height
// the preview took when it opened. False when the printer could not be painted on.
bool printChartOn(QPrinter& printer, AppState& state, float pageHeightMm);

// The same page as a PDF file of the current printer's paper at 600 dpi, written safely.
WriteResult saveChartAsPdf(const std::string& path, AppState& state, float pageHeightMm);

// The same page as a PDF, PNG or SVG file of the current printer's paper at 600 dpi, the
// origin at the paper's corner, as the batch tool writes it; written safely.
WriteResult saveChartAs(const std::string& path, PageFileFormat format, AppState& state, float pageHeightMm);

}  // namespace kelvora
