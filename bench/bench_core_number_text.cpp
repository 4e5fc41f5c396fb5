// The text of a number under the patterns the record sheet and the data sheet use, one value a
// call, over values like a survey's: depths and readings of single precision, row numbers,
// levels of either sign, pipe volumes.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/NumberText.h"

namespace {

using namespace kelvora;

struct PatternCase {
  std::string_view pattern;  // as the callers pass a literal: its length known
  double (*value)(int i);  // the i-th of the values shown under it
};

const std::array<PatternCase, 7> kCases = {{
    {"0.00", [](int i) { return static_cast<double>(static_cast<float>(i) * 0.25f + 0.05f); }},       // depths
    {"0.00", [](int i) { return static_cast<double>(static_cast<float>(i % 97) * 1.237f + 10.0f); }},  // readings
    {"0", [](int i) { return static_cast<double>(i + 1); }},                                          // row numbers
    {"0.0", [](int i) { return static_cast<double>(15.0f + static_cast<float>(i % 40) * 0.35f); }},   // temperatures
    {"0.0000", [](int i) { return 0.00125663706 * (1.0 + i * 0.01); }},                               // volumes
    {"+0.00;-0.00", [](int i) { return (i % 2 == 0 ? -1.0 : 1.0) * (0.01 * (i % 500)); }},            // levels
    {"0000", [](int i) { return static_cast<double>(i % 20 + 1); }},                                  // folder numbers
}};

void BM_Format(benchmark::State& state) {
  const PatternCase& c = kCases[static_cast<std::size_t>(state.range(0))];
  std::vector<double> values(801);
  for (int i = 0; i < 801; ++i) values[static_cast<std::size_t>(i)] = c.value(i);
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = format(values[i], c.pattern);
    benchmark::DoNotOptimize(text);
    if (++i == values.size()) i = 0;
  }
  state.SetLabel(std::string(c.pattern));
}
BENCHMARK(BM_Format)->DenseRange(0, static_cast<int>(kCases.size()) - 1);

// A negative value under a pattern without a negative section, and a value too large for the
// whole-number rounding, which takes the decimal expansion.
void BM_FormatOtherPaths(benchmark::State& state) {
  const double value = state.range(0) == 0 ? -12.345 : 3.5e15;
  const std::string_view pattern = state.range(0) == 0 ? "0.00" : "0.0";
  for (auto _ : state) {
    std::string text = format(value, pattern);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(state.range(0) == 0 ? "negative 0.00" : "3.5e15 0.0");
}
BENCHMARK(BM_FormatOtherPaths)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
