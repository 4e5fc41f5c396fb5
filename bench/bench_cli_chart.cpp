// The whole batch tool drawing a chart to a PDF file: start-up, reading, drawing, writing.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int runChart(const std::string& input, const std::string& output, const std::string& dpi) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string exe = KELVORA_CLI_PATH;
    std::string cmd = "chart", o = "-o", s = "--settings", missing = output + ".ini", d = "--dpi";
    std::string in = input, out = output, r = dpi;
    char* argv[] = {exe.data(), cmd.data(), in.data(), o.data(), out.data(), s.data(), missing.data(), d.data(), r.data(), nullptr};
    execv(exe.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CliChartToPdf(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("kelvora-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string out = (folder / "chart.pdf").string();
  const std::string input = std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX";
  const std::string dpi = std::to_string(state.range(0));
  for (auto _ : state) {
    if (runChart(input, out, dpi) != 0) {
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
