// One chart page drawn into a 150 dpi image through the QPainter surface, with a survey name
// (and a notes text and a chart name) of growing length: the texts are cut where they would
// run beyond the paper before they are measured, so the page takes the same time for a name
// of 16 bytes as for one of 50 MB.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <string>

#include "BenchRecords.h"
#include "core/chart/ChartPage.h"
#include "render/QPainterSurface.h"

namespace {

using namespace kelvora;

void BM_ChartPageWithLongTexts(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  MeasurementRecord rec = bench::fullSurveyRecord();
  rec.scaleDenominator = 1000;
  rec.format.depthRange = {1, 0, 200.25f};
  rec.surveyName = std::string(bytes, 'W');
  rec.notes = std::string(bytes, 'n');
  rec.chartName = std::string(bytes, 'c');
  AppSettings settings;
  SurfaceGeometry g;
  g.pixelsPerInch = 150;
  QImage image(static_cast<int>(210 / 25.4 * 150), static_cast<int>(297 / 25.4 * 150), QImage::Format_RGB32);
  image.setDotsPerMeterX(static_cast<int>(150 / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(150 / 0.0254));
  for (auto _ : state) {
    QPainterSurface surface(image, g);
    drawAnalysisChart(surface, rec, settings, printerPageSetup(settings, 297.0f));
  }
  state.counters["textBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartPageWithLongTexts)
    ->Arg(16)
    ->Arg(4 << 10)
    ->Arg(1 << 20)
    ->Arg(50 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
