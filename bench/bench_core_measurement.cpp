// Reading and writing a full 801-row measurement file, from and to disk.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "core/record/MeasurementFile.h"

namespace {

using namespace kelvora;

MeasurementRecord fullRecord() {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = "○○地区地下水調査業務";
  rec.notes = "一行目\r\n二行目";
  for (int r = 0; r < kRowCount; ++r) {
    rec.depths[r] = 0.25f * static_cast<float>(r + 1);
    for (int c = 0; c < kTimeColumns; ++c) rec.resistivity[r][c] = 5.37f - 0.0041f * static_cast<float>(r + 3 * c);
  }
  rec.recountRows();
  return rec;
}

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
  writeMeasurementFile(path, rec);
  MeasurementRecord into;
  for (auto _ : state) {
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
