#include "render/DeliveryPdf.h"

#include <QBuffer>
#include <QPdfWriter>
#include <functional>

#include "core/chart/ChartPage.h"
#include "core/exchange/DeliveryNames.h"
#include "core/text/NumberText.h"
#include "render/QPainterSurface.h"

namespace kelvora {

namespace {

// Pages of one paper and orientation in one PDF; draw(surface, index) draws page `index` on a
// whole-page surface in millimetre units. Nothing when the PDF could not be painted.
std::optional<QByteArray> renderPdfPages(const PageOptions& page, int count, const std::string& title,
                                         const std::function<void(DrawingSurface&, int)>& draw) {
  if (count < 1 || page.dpi < 1 || !page.paper.isValid()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Kelvora"));
    pdf.setTitle(QString::fromStdString(title));
    pdf.setResolution(page.dpi);
    pdf.setPageLayout(QPageLayout(page.paper, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    const QSizeF mm = pageSizeMm(page);
    SurfaceGeometry g;
    g.widthMm = mm.width();
    g.heightMm = mm.height();
    g.pixelsPerInch = page.dpi;
    QPainterSurface surface(pdf, g);
    if (!surface.active()) return std::nullopt;
    for (int i = 0; i < count; ++i) {
      if (i > 0 && !pdf.newPage()) return std::nullopt;
      surface.Cls();
      draw(surface, i);
    }
  }
  buffer.close();
  if (bytes.isEmpty()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string chartFitWarning(const ChartFit& fit) {
  return "解析図が用紙に収まりません（作図深度 " + format(fit.range.fromM, "0.00") + "～" + format(fit.range.toM, "0.00") +
         " m、縮尺 1/" + shortestSingle(fit.scaleDenominator) + "：必要な高さ " + format(fit.neededMm, "0.0") +
         " mm、用紙の作図範囲 " + format(fit.availableMm, "0.0") + " mm）";
}

void drawChartSection(DrawingSurface& surface, MeasurementRecord& record, const AppSettings& settings,
                      double pageHeightMm, const DepthSection& section) {
  drawAnalysisChart(surface, record, settings, printerPageSetup(settings, static_cast<float>(pageHeightMm)), section);
}

std::optional<QByteArray> renderChartSectionsPdf(MeasurementRecord& record, const AppSettings& settings,
                                                 const PageOptions& page, const std::string& title) {
  const double heightMm = pageSizeMm(page).height();
  const std::vector<DepthSection> sections = chartSections(record, settings, static_cast<float>(heightMm));
  return renderPdfPages(page, static_cast<int>(sections.size()), title, [&](DrawingSurface& surface, int i) {
    drawChartSection(surface, record, settings, heightMm, sections[static_cast<std::size_t>(i)]);
  });
}

std::string deliveryPdfTitle(const MeasurementRecord& record) {
  const std::string boring = boringKey(record.boringNo);
  if (boring.empty()) return record.surveyName;
  if (record.surveyName.empty()) return boring;
  return record.surveyName + " " + boring;
}

DeliveryPdf renderDeliveryPdf(MeasurementRecord& record, const AppSettings& settings) {
  DeliveryPdf d;
  PageOptions portrait;  // A4 portrait, 600 dpi
  const auto bytes = renderChartSectionsPdf(record, settings, portrait, deliveryPdfTitle(record));
  if (!bytes) return d;
  d.bytes = *bytes;
  const auto heightMm = static_cast<float>(pageSizeMm(portrait).height());
  d.chartPages = static_cast<int>(chartSections(record, settings, heightMm).size());
  d.fit = chartFit(record, settings, heightMm);
  return d;
}

}  // namespace kelvora
