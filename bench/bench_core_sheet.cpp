// One record-sheet page of a full 801-row, 10-column record drawn onto the recording
// surface: the row count, the change values and every drawing step of the page.

#include <benchmark/benchmark.h>

#include "BenchRecords.h"
#include "core/draw/RecordingSurface.h"
#include "core/sheet/RecordSheet.h"

namespace {

using namespace kelvora;

void BM_DrawRecordSheetPage(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyRecord();
  AppSettings settings;
  const int page = static_cast<int>(state.range(0));
  std::size_t ops = 0;
  for (auto _ : state) {
    RecordingSurface surface(297, 210);
    drawRecordSheetPaperPage(surface, rec, settings, page);
    ops = surface.ops().size();
    benchmark::DoNotOptimize(ops);
  }
  state.counters["ops"] = static_cast<double>(ops);
}
// A full page and the last page of the 27, which holds 21 rows.
BENCHMARK(BM_DrawRecordSheetPage)->Arg(1)->Arg(27)->Unit(benchmark::kMicrosecond);

// The page alone, with the change values computed once.
void BM_DrawRecordSheetPageOnly(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyRecord();
  AppSettings settings;
  SheetState sheet;
  refreshSheetPaging(rec, sheet);
  const DerivedValues values = sheetChangeValues(rec, settings);
  for (auto _ : state) {
    RecordingSurface surface(297, 210);
    drawRecordSheetPage(surface, rec, values, sheet);
    benchmark::DoNotOptimize(surface.ops().size());
  }
}
BENCHMARK(BM_DrawRecordSheetPageOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
