// Reading and writing a full 801-row measurement file, from and to disk.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"
#include "BenchRecords.h"

namespace {

using namespace kelvora;

MeasurementRecord fullRecord() { return bench::fullSurveyRecord(); }

// Both benchmarks below use this one path in the temporary directory.
std::string benchFile() {
  return (std::filesystem::temp_directory_path() / "kelvora-bench-801.KVX").string();
}

void BM_WriteFull801RowFile(benchmark::State& state) {
  MeasurementRecord rec = fullRecord();
  const std::string path = benchFile();
  for (auto _ : state) {
    MeasurementWrite w = writeMeasurementFile(path, rec);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_WriteFull801RowFile)->Unit(benchmark::kMillisecond);

void BM_ReadFull801RowFile(benchmark::State& state) {
  MeasurementRecord rec = fullRecord();
  const std::string path = benchFile();
  // Written here, before the timing starts, so that reading does not depend on the write benchmark
  // having run, for instance when a filter selects this one alone.
  writeMeasurementFile(path, rec);
  MeasurementRecord into;
  for (auto _ : state) {
    // One record is reused for every read, so it is cleared first to start each iteration from the
    // same state. The clearing and the recount after the read are both part of the measured time.
    into.clearRecordForLoad();
    MeasurementRead r = readMeasurementFile(path, into);
    into.recountRows();
    benchmark::DoNotOptimize(r);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadFull801RowFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
