// One analysis chart page of a full 801-row, 10-column record, drawn onto the recording
// surface: the derived values, the judgement and every drawing step.

#include <benchmark/benchmark.h>

#include <cmath>

#include "core/chart/ChartPage.h"
#include "core/chart/DerivedValues.h"
#include "core/draw/RecordingSurface.h"

namespace {

using namespace kelvora;

// Every row and column in use, with two flow layers, markers on every curve, a full stratum
// column and the whole depth range on the page.
MeasurementRecord fullRecord() {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = "○○地区地下水調査業務";
  rec.boringNo = "No.1";
  rec.notes = "食塩 2kg 投入。\r\n孔内洗浄後に測定。";
  rec.timeLabels = {"投入前", "投入直後", "5分後", "10分後", "20分後", "30分後", "60分後", "90分後", "120分後",
                    "240分後", ""};
  for (int r = 0; r < kRowCount; ++r) {
    const float depth = 0.25f * static_cast<float>(r + 1);
    rec.depths[r] = depth;
    const float layer = std::exp(-std::pow((depth - 50.0f) / 4.0f, 2.0f)) + std::exp(-std::pow((depth - 140.0f) / 6.0f, 2.0f));
    rec.resistivity[r][0] = 5.4f + 0.002f * static_cast<float>(r % 17);
    rec.resistivity[r][1] = 0.45f;
    for (int c = 2; c < kTimeColumns; ++c)
      rec.resistivity[r][c] = 0.45f + 0.01f * static_cast<float>(c) + layer * 0.6f * static_cast<float>(c);
  }
  for (int c = 0; c < kTimeColumns; ++c) {
    rec.format.columnStyles[c].drawn = 1;
    rec.format.columnStyles[c].marker = "○";
    rec.waterLevels[c] = 3.0f + 0.01f * static_cast<float>(c);
  }
  for (int i = 0; i < kLayerCount; ++i) rec.setLayer(i, {10.0f * static_cast<float>(i + 1), "粘性土"});
  rec.scaleDenominator = 1000;
  rec.format.depthRange = {1, 0, 200.25f};
  rec.recountRows();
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

}  // namespace

BENCHMARK_MAIN();
