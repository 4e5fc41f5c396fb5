/*
 * Puts the chart on paper pages: the page height decides how the depth range is split into
 * sections, and each section is then drawn by drawAnalysisChart on a page of its own. A chart that
 * fits its page gives a single section.
 */
#include "core/chart/ChartPages.h"

#include <vector>

#include "core/chart/ChartPage.h"
#include "core/text/NumberText.h"

namespace kelvora {

std::string chartFitWarning(const ChartFit& fit) {
  return "解析図が用紙に収まりません（作図深度 " + format(fit.range.fromM, "0.00") + "～" + format(fit.range.toM, "0.00") +
         " m、縮尺 1/" + shortestSingle(fit.scaleDenominator) + "：必要な高さ " + format(fit.neededMm, "0.0") +
         " mm、用紙の作図範囲 " + format(fit.availableMm, "0.0") + " mm）";
}

void drawChartSection(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                      double pageHeightMm, const DepthSection& section) {
  // The given section replaces the record's own depth range for this page.
  drawAnalysisChart(surface, record, settings, printerPageSetup(settings, static_cast<float>(pageHeightMm)), section);
}

std::optional<int> appendChartSectionPages(PageDocument& doc, MeasurementRecord& record, const AppSettings& settings,
                                           const PageSpec& page) {
  const double heightMm = page.heightMm();
  const std::vector<DepthSection> sections = chartSections(record, settings, static_cast<float>(heightMm));
  for (const DepthSection& section : sections) {
    const bool drawn = doc.appendPage(page, [&](DrawingSurface& surface, double, double pageHeightMm) {
      drawChartSection(surface, record, settings, pageHeightMm, section);
    });
    // The first failure ends the loop; pages appended before it are not removed here.
    if (!drawn) return std::nullopt;
  }
  return static_cast<int>(sections.size());
}

}  // namespace kelvora
