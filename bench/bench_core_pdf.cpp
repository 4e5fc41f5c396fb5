// The program's own PDF writer without the batch tool's start-up: the full survey's chart as
// one page, the 801-row record sheet as its 27 pages (each page kept for the painter, as a
// document of several pages is), and the deflate of a page description.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchRecords.h"
#include "core/chart/ChartPage.h"
#include "core/pdf/Deflate.h"
#include "core/pdf/PageDocument.h"
#include "core/sheet/SheetPages.h"

namespace {

using namespace kelvora;

void BM_ChartPdfPage(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyOnOnePage();
  AppSettings settings;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto pdf = renderPageFile(PageFileFormat::Pdf, PageSpec{}, [&](DrawingSurface& s, double, double h) {
      drawAnalysisChart(s, rec, settings, printerPageSetup(settings, static_cast<float>(h)));
    });
    bytes = pdf ? pdf->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartPdfPage)->Unit(benchmark::kMillisecond);

void BM_RecordSheetPdf(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyRecord();
  AppSettings settings;
  std::size_t bytes = 0;
  for (auto _ : state) {
    PageDocument doc;
    appendRecordSheetPages(doc, rec, settings);
    const auto pdf = doc.finish();
    bytes = pdf ? pdf->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordSheetPdf)->Unit(benchmark::kMillisecond);

void BM_DeflatePageDescription(benchmark::State& state) {
  // Some 8000 strokes of varying coordinates, as the chart's curves and scales give.
  std::string page;
  for (int i = 0; i < 8000; ++i)
    page += std::to_string(184 + i % 311) + "." + std::to_string(i % 100) + " " + std::to_string(600 - i % 577) +
            ".76 m " + std::to_string(187 + i % 293) + ".09 601.76 l S\n";
  for (auto _ : state) benchmark::DoNotOptimize(zlibCompress(page));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_DeflatePageDescription)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
