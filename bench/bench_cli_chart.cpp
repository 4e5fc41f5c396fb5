// The whole batch tool drawing a chart to a PDF file: start-up, reading, drawing, writing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchCli.h"
#include "core/text/FileIO.h"

namespace {

namespace fs = std::filesystem;

void BM_CliChartToPdf(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("kelvora-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string out = (folder / "chart.pdf").string();
  const std::string input = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";
  // Factory settings: an empty settings file (one named that cannot be read is an input error).
  kelvora::writeFileAtomically(out + ".ini", "");
  const std::string dpi = std::to_string(state.range(0));
  for (auto _ : state) {
    if (kelvora::bench::runCli({"chart", input, "-o", out, "--settings", out + ".ini", "--dpi", dpi}) != 0) {
      state.SkipWithError("kelvora-cli chart failed");
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_CliChartToPdf)->Arg(600)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
