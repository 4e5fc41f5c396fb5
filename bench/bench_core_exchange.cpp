// Building and writing the data sheet of a full 801-row record with all ten time columns.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/exchange/ExchangeXml.h"
#include "core/record/FixedTables.h"
#include "core/record/MeasurementRecord.h"
#include "BenchRecords.h"

namespace {

using namespace kelvora;

MeasurementRecord fullRecord() { return bench::fullSurveyRecord(); }

// The exchange fields are filled from the record once, before the loop, so the time is that of
// turning record and fields into lines, with no file involved.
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

// writeExchangeXml gets the record and fields, not finished lines, so making the content counts in
// the time along with the disk write. Each iteration writes to the same path.
void BM_WriteDataSheet801Rows(benchmark::State& state) {
  const MeasurementRecord rec = fullRecord();
  ExchangeFields fields;
  resetExchangeFields(fields, rec);
  const std::string path = (std::filesystem::temp_directory_path() / "kelvora-bench-801.XML").string();
  for (auto _ : state) {
    ExchangeXmlWrite w = writeExchangeXml(path, rec, fields);
    benchmark::DoNotOptimize(w);
  }
  // Runs after the loop and so is not timed. A file that does not exist is no error here: remove
  // then just returns false.
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteDataSheet801Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
