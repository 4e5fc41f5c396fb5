/*
 * Sends the analysis chart either to a printer or into a page file. Both ways call
 * drawAnalysisChart with the same page setup, made from the settings and the caller's page height,
 * and differ in the surface it draws on.
 */
#include "render/ChartPrinting.h"

#include <QPrinter>

#include "core/chart/ChartPage.h"
#include "render/PageTarget.h"
#include "render/PrinterService.h"
#include "render/QPainterSurface.h"

namespace kelvora {

bool printChartOn(QPrinter& printer, AppState& state, float pageHeightMm) {
  // A real printer draws from the corner of its printable area.
  QPainterSurface surface(printer, printableAreaGeometry(printer));
  if (!surface.active()) return false;
  drawAnalysisChart(surface, state.record, state.settings, printerPageSetup(state.settings, pageHeightMm));
  surface.EndDoc();
  return true;
}

WriteResult saveChartAsPdf(const std::string& path, AppState& state, float pageHeightMm) {
  return saveChartAs(path, PageFileFormat::Pdf, state, pageHeightMm);
}

WriteResult saveChartAs(const std::string& path, PageFileFormat format, AppState& state, float pageHeightMm) {
  PageOptions page;
  // Paper and orientation come from the printer held in the state, while pageHeightMm is the
  // caller's and is not recomputed from them.
  page.paper = currentPageSize(state.printer);
  page.landscape = currentIsLandscape(state.printer);
  page.dpi = 600;
  return writePageFile(path, format, page, [&](DrawingSurface& surface, double, double) {
    drawAnalysisChart(surface, state.record, state.settings, printerPageSetup(state.settings, pageHeightMm));
  });
}

}  // namespace kelvora
