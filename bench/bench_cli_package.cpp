// The electronic delivery of 20 surveys of 801 rows: one package run in one process against
// 20 separate runs of the single-file commands that make the same contents (chart --sections,
// sheet and xml for each survey). Both report the time per survey (s_per_survey).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchCli.h"
#include "BenchRecords.h"
#include "core/record/MeasurementFile.h"
#include "core/text/FileIO.h"

namespace {

namespace fs = std::filesystem;
using kelvora::bench::runCli;

constexpr int kSurveys = 20;

// 20 full surveys in four borings, an empty settings file, and a folder for the outputs.
struct Surveys {
  fs::path folder = fs::temp_directory_path() / ("kelvora-bench-package-" + std::to_string(getpid()));
  std::string inputs = (folder / "in").string();
  std::string settings = (folder / "KVRSET.INI").string();
  std::vector<std::string> files;

  Surveys() {
    fs::create_directories(inputs);
    kelvora::writeFileAtomically(settings, "");
    for (int i = 0; i < kSurveys; ++i) {
      kelvora::MeasurementRecord rec = kelvora::bench::fullSurveyRecord();
      rec.boringNo = "No." + std::to_string(i % 4 + 1);
      rec.format.depthRange = {0.0f, 0.0f, rec.boringDepth};
      const std::string name = (fs::path(inputs) / ("S" + std::to_string(100 + i) + ".KVX")).string();
      kelvora::writeMeasurementFile(name, rec);
      files.push_back(name);
    }
  }
  ~Surveys() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string out(const char* name) const { return (folder / name).string(); }
};

void perSurvey(benchmark::State& state) {
  state.counters["s_per_survey"] =
      benchmark::Counter(kSurveys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PackageOneProcess(benchmark::State& state) {
  Surveys s;
  for (auto _ : state) {
    if (runCli({"package", s.inputs, "-o", s.out("delivery"), "--settings", s.settings}, true) != 0) {
      state.SkipWithError("kelvora-cli package failed");
      break;
    }
  }
  perSurvey(state);
}
BENCHMARK(BM_PackageOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SeparateRuns(benchmark::State& state) {
  Surveys s;
  fs::create_directories(s.out("separate"));
  for (auto _ : state) {
    for (const std::string& in : s.files) {
      const std::string base = (fs::path(s.out("separate")) / fs::path(in).stem()).string();
      if (runCli({"chart", in, "-o", base + ".pdf", "--sections", "--settings", s.settings}, true) != 0 ||
          runCli({"sheet", in, "-o", base + "-sheet.pdf", "--settings", s.settings}, true) != 0 ||
          runCli({"xml", in, "-o", base + ".XML", "--settings", s.settings}, true) != 0) {
        state.SkipWithError("a single-file run failed");
        return;
      }
    }
  }
  perSurvey(state);
}
BENCHMARK(BM_SeparateRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
