// The derived values and the flow judgement of a full 801-row, 10-column record, as every
// chart drawing computes them.

#include <benchmark/benchmark.h>

#include <cmath>

#include "core/chart/DerivedValues.h"

namespace {

using namespace kelvora;

// Every row and column in use, with two flow layers whose values grow with time, so that
// the flow sums, classes and judgement all have work to do.
MeasurementRecord fullRecord() {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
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
  rec.recountRows();
  return rec;
}

void BM_ComputeDerivedValues(benchmark::State& state) {
  const MeasurementRecord rec = fullRecord();
  const AppSettings settings;
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DerivedValues dv = computeDerivedValues(rec, settings, kind);
    benchmark::DoNotOptimize(dv);
  }
}
BENCHMARK(BM_ComputeDerivedValues)->Arg(kPlotChange)->Arg(kPlotRecovery)->Unit(benchmark::kMicrosecond);

void BM_ComputeAndJudge(benchmark::State& state) {
  const MeasurementRecord rec = fullRecord();
  const AppSettings settings;
  for (auto _ : state) {
    DerivedValues dv = computeDerivedValues(rec, settings, kPlotChange);
    const auto judged = runJudgementPass(dv, rec, settings);
    benchmark::DoNotOptimize(dv);
    benchmark::DoNotOptimize(judged);
  }
}
BENCHMARK(BM_ComputeAndJudge)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
