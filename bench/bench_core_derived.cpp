// The derived values and the flow judgement of a full 801-row, 10-column record, as every
// chart drawing computes them.

#include <benchmark/benchmark.h>

#include "core/chart/DerivedValues.h"
#include "BenchRecords.h"

namespace {

using namespace kelvora;

MeasurementRecord fullRecord() { return bench::fullSurveyRecord(); }

// The argument is the plot kind handed to computeDerivedValues, so the two registered arguments
// give one result line for the change plot and one for the recovery plot. The record and settings
// are built before the loop and stay out of the time.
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

// The judgement takes the derived values as its input, so each iteration computes them afresh and
// the time covers both steps. Subtracting the kPlotChange result of BM_ComputeDerivedValues gives
// roughly the judgement's own share.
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
