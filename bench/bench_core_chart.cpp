// One analysis chart page of a full 801-row, 10-column record, drawn onto the recording
// surface: the derived values, the judgement and every drawing step; and the page of a depth
// range far deeper than the page.

#include <benchmark/benchmark.h>

#include "core/chart/ChartPage.h"
#include "core/chart/DerivedValues.h"
#include "core/draw/RecordingSurface.h"
#include "BenchRecords.h"

namespace {

using namespace kelvora;

// The full survey with markers on every drawn curve, a full stratum column and the whole
// depth range on the page.
MeasurementRecord fullRecord() {
  MeasurementRecord rec = bench::fullSurveyRecord();
  for (int c = 0; c < kTimeColumns; ++c) {
    rec.format.columnStyles[c].drawn = 1;
    rec.format.columnStyles[c].marker = "○";
  }
  for (int i = 0; i < kLayerCount; ++i) rec.setLayer(i, {10.0f * static_cast<float>(i + 1), "粘性土"});
  rec.scaleDenominator = 1000;
  rec.format.depthRange = {1, 0, 200.25f};
  return rec;
}

void BM_DrawAnalysisChart(benchmark::State& state) {
  MeasurementRecord rec = fullRecord();
  AppSettings settings;
  settings.flowDirectionAnalysis = 1;
  rec.format.logScale = static_cast<std::int16_t>(state.range(0));
  std::size_t ops = 0;
  for (auto _ : state) {
    RecordingSurface surface;
    drawAnalysisChart(surface, rec, settings, printerPageSetup(settings, 297.0f));
    ops = surface.ops().size();
    benchmark::DoNotOptimize(ops);
  }
  state.counters["operations"] = static_cast<double>(ops);
}
BENCHMARK(BM_DrawAnalysisChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A new document whose depth range runs far deeper than its page at 1/200 (the argument in
// metres): the page shows only its deepest metres, and its drawing should cost what a page
// costs, not what the depth is.
void BM_DrawChartDeeperThanItsPage(benchmark::State& state) {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.scaleDenominator = 200;
  rec.format.depthRange = {1, 0, static_cast<float>(state.range(0))};
  AppSettings settings;
  std::size_t ops = 0;
  for (auto _ : state) {
    RecordingSurface surface;
    drawAnalysisChart(surface, rec, settings, printerPageSetup(settings, 297.0f));
    ops = surface.ops().size();
    benchmark::DoNotOptimize(ops);
  }
  state.counters["operations"] = static_cast<double>(ops);
}
BENCHMARK(BM_DrawChartDeeperThanItsPage)->Arg(100)->Arg(10000)->Arg(95000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
