// Building and writing the data sheet of a full 801-row record with all ten time columns.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/exchange/ExchangeXml.h"
#include "core/record/FixedTables.h"
#include "core/record/MeasurementRecord.h"

namespace {

using namespace kelvora;

MeasurementRecord fullRecord() {
  MeasurementRecord rec;
  rec.applyStartupDefaults();
  rec.resetForNew("地下水検層解析図");
  rec.surveyName = "○○地区地下水調査業務";
  rec.testDate = "2026/10/14";
  rec.notes = "一行目\r\n二行目";
  rec.boringDepth = 200.0f;
  rec.waterLevels[0] = 3.5f;
  for (int r = 0; r < kRowCount; ++r) {
    rec.depths[r] = 0.25f * static_cast<float>(r + 1);
    for (int c = 0; c < kTimeColumns; ++c) rec.resistivity[r][c] = 5.37f - 0.0041f * static_cast<float>(r + 3 * c);
  }
  rec.recountRows();
  return rec;
}

void BM_BuildDataSheetLines801Rows(benchmark::State& state) {
  const MeasurementRecord rec = fullRecord();
  ExchangeFields fields;
  resetExchangeFields(fields, rec);
  for (auto _ : state) {
    auto lines = exchangeXmlLines(rec, fields);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_BuildDataSheetLines801Rows)->Unit(benchmark::kMillisecond);

void BM_WriteDataSheet801Rows(benchmark::State& state) {
  const MeasurementRecord rec = fullRecord();
  ExchangeFields fields;
  resetExchangeFields(fields, rec);
  const std::string path = (std::filesystem::temp_directory_path() / "kelvora-bench-801.XML").string();
  for (auto _ : state) {
    ExchangeXmlWrite w = writeExchangeXml(path, rec, fields);
    benchmark::DoNotOptimize(w);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteDataSheet801Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
