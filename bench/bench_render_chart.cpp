// The analysis chart of the full survey, every point of its ten curves on the page: as a PDF
// page through the drawing library (the program's own writer, what the window's PDF export
// writes) and into a 600 dpi image through the QPainter surface (the printer's resolution),
// without the program's start-up.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "BenchRecords.h"
#include "core/chart/ChartPage.h"
#include "render/PageTarget.h"
#include "render/QPainterSurface.h"

namespace {

using namespace kelvora;

void BM_ChartToPdfBytes(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyOnOnePage();
  AppSettings settings;
  PageOptions page;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto pdf = renderPage(PageFileFormat::Pdf, page, [&](DrawingSurface& s, double, double h) {
      drawAnalysisChart(s, rec, settings, printerPageSetup(settings, static_cast<float>(h)));
    });
    bytes = pdf ? static_cast<std::size_t>(pdf->size()) : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartToPdfBytes)->Unit(benchmark::kMillisecond);

void BM_ChartInto600DpiImage(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyOnOnePage();
  AppSettings settings;
  const int dpi = 600;
  QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  SurfaceGeometry g;
  g.pixelsPerInch = dpi;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainterSurface surface(image, g);
    drawAnalysisChart(surface, rec, settings, printerPageSetup(settings, 297.0f));
  }
}
BENCHMARK(BM_ChartInto600DpiImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
