// Redrawing a preview at a zoom, as the chart and record-sheet previews do at every zoom step,
// scroll and drag: the 801-row chart (every point of its ten curves on the page) and a record
// sheet page, at 200 % of the whole page a 1366 × 768 screen shows. "View" draws what the
// window shows (its own size), "Page" the whole page at that zoom (a window as large as it).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "BenchRecords.h"
#include "app/PageView.h"
#include "core/chart/ChartPage.h"
#include "core/record/AppSettings.h"
#include "core/sheet/RecordSheet.h"

namespace {

using namespace kelvora;

constexpr double kDpi = 96.0;
constexpr int kScreenHeight = 768;
constexpr int kFrameHeight = 30;

// The client area of a preview of paper (mm) on the screen: 0.9 of its height, less the frame.
QSizeF wholePagePx(const QSizeF& paperMm) {
  const double height = kScreenHeight * 0.9 - kFrameHeight;
  return QSizeF(height * paperMm.width() / paperMm.height(), height);
}

void chartAtZoom(benchmark::State& state, bool wholePage) {
  MeasurementRecord rec = bench::fullSurveyOnOnePage();
  AppSettings settings;
  const QSizeF paper(210, 297);
  const QSizeF whole = wholePagePx(paper);
  const double pageScale = whole.width() / kDpi * 25.4 / paper.width();
  const double zoom = 2.0;
  const QSize view = wholePage ? (whole * zoom).toSize() : whole.toSize();
  // The middle of the page, where the curves are.
  const QRectF page(QPointF(wholePage ? 0.0 : -whole.width() * 0.5, wholePage ? 0.0 : -whole.height() * 0.5),
                    whole * zoom);
  const ViewDrawer draw = [&](QPainterSurface& surface, double z) {
    ChartPageSetup setup;
    setup.pageScale = static_cast<float>(pageScale * z);
    setup.pageHeightMm = 297.0f;
    setup.thinWidthPx = 1;
    setup.thickWidthPx = 2;
    drawAnalysisChart(surface, rec, settings, setup);
  };
  for (auto _ : state) {
    QImage image = drawPageView(view, 1.0, kDpi, page, zoom, Qt::white, Qt::white, draw);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["pixels"] = static_cast<double>(view.width()) * view.height();
}

void BM_ChartViewAt200(benchmark::State& state) { chartAtZoom(state, false); }
void BM_ChartPageAt200(benchmark::State& state) { chartAtZoom(state, true); }
BENCHMARK(BM_ChartViewAt200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPageAt200)->Unit(benchmark::kMillisecond);

void sheetAtZoom(benchmark::State& state, bool wholePage) {
  MeasurementRecord rec = bench::fullSurveyRecord();
  AppSettings settings;
  const QSizeF paper(297, 210);
  const QSizeF whole = wholePagePx(paper);
  const double previewScale = whole.width() / kDpi * 25.4 / paper.width();
  const double zoom = 2.0;
  SheetState sheet;
  sheet.sheetTopMargin = 22;
  sheet.sheetLeftMargin = 12;
  sheet.sheetPenWidth = 2;
  refreshSheetPaging(rec, sheet);
  const DerivedValues values = sheetChangeValues(rec, settings);
  const QSize view = wholePage ? (whole * zoom).toSize() : whole.toSize();
  const QRectF page(QPointF(0, 0), whole * zoom);  // the top left, where the header is
  const ViewDrawer draw = [&](QPainterSurface& surface, double z) {
    sheet.sheetFontScale = static_cast<float>(previewScale * z);
    surface.ScaleWidth(static_cast<float>(paper.width()));
    surface.ScaleHeight(static_cast<float>(paper.height()));
    drawRecordSheetPage(surface, rec, values, sheet);
  };
  for (auto _ : state) {
    QImage image = drawPageView(view, 1.0, kDpi, page, zoom, Qt::white, Qt::white, draw);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["pixels"] = static_cast<double>(view.width()) * view.height();
}

void BM_SheetViewAt200(benchmark::State& state) { sheetAtZoom(state, false); }
void BM_SheetPageAt200(benchmark::State& state) { sheetAtZoom(state, true); }
BENCHMARK(BM_SheetViewAt200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetPageAt200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
