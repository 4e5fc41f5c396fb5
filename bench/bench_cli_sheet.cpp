// The whole batch tool drawing the record sheet of a full 801-row record (27 pages) to one
// PDF file: start-up, reading, drawing every page, writing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchCli.h"
#include "core/text/FileIO.h"
#include "BenchRecords.h"
#include "core/record/MeasurementFile.h"

namespace {

namespace fs = std::filesystem;

void BM_CliSheetToPdf(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("kelvora-bench-sheet-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string input = (folder / "full.KVX").string();
  kelvora::MeasurementRecord rec = kelvora::bench::fullSurveyRecord();
  if (!kelvora::writeMeasurementFile(input, rec).write.ok) {
    state.SkipWithError("the 801-row record could not be written");
    return;
  }
  const std::string out = (folder / "sheet.pdf").string();
  // Factory settings: an empty settings file (one named that cannot be read is an input error).
  kelvora::writeFileAtomically(out + ".ini", "");
  const std::string dpi = std::to_string(state.range(0));
  for (auto _ : state) {
    if (kelvora::bench::runCli({"sheet", input, "-o", out, "--settings", out + ".ini", "--dpi", dpi}) != 0) {
      state.SkipWithError("kelvora-cli sheet failed");
      break;
    }
  }
  std::error_code size;
  state.counters["bytes"] = static_cast<double>(fs::file_size(out, size));
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_CliSheetToPdf)->Arg(600)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
