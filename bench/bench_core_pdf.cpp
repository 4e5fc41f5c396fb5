// The program's own PDF writer without the batch tool's start-up: the full survey's chart as
// one page, the 801-row record sheet as its 27 pages (each page kept for the painter, as a
// document of several pages is), and libdeflate's levels on the streams of both documents
// (page descriptions, font subsets), which is how the writer's levels were chosen; and the
// sheet drawn in parts side by side.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchRecords.h"
#include "core/chart/ChartPage.h"
#include "core/pdf/Flate.h"
#include "core/pdf/PageDocument.h"
#include "core/pdf/PdfPages.h"
#include "core/sheet/RecordSheet.h"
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

// The same sheet drawn in its parts side by side, each part and each group of pages'
// compression on a thread of its own (as the batch tool's idle workers take them), then
// appended: the bytes of BM_RecordSheetPdf in less time, less the cost of the appending.
void BM_RecordSheetPdfSideBySide(benchmark::State& state) {
  MeasurementRecord rec = bench::fullSurveyRecord();
  AppSettings settings;
  const SideBySide onThreads = [](std::vector<std::function<void()>>& tasks) {
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < tasks.size(); ++k) threads.emplace_back(tasks[k]);
    if (!tasks.empty()) tasks.front()();
    for (std::thread& t : threads) t.join();
  };
  std::size_t bytes = 0;
  for (auto _ : state) {
    PageDocument doc;
    appendRecordSheetPages(doc, rec, settings, onThreads);
    const auto pdf = doc.finish(onThreads);
    bytes = pdf ? pdf->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordSheetPdfSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The streams of the chart page and of the 27-page sheet, as the writer hands them to its
// compressor: the page descriptions (and the faces' maps back to the characters), and the font
// subsets (TrueType programs, which begin with the version 0x00010000).
struct Streams {
  std::vector<std::string> chart, sheet, fonts;
};
const Streams& documentStreams() {
  static const Streams streams = [] {
    Streams out;
    std::vector<std::string>* content = &out.chart;
    auto capture = [&](std::string_view bytes) {
      const bool font = bytes.size() > 4 && bytes.substr(0, 4) == std::string_view("\0\1\0\0", 4);
      (font ? &out.fonts : content)->emplace_back(bytes);
      return std::string();
    };
    AppSettings settings;
    MeasurementRecord chart = bench::fullSurveyOnOnePage();
    PdfPages chartPdf;
    drawAnalysisChart(chartPdf.beginPage(210, 297), chart, settings, printerPageSetup(settings, 297.0f));
    chartPdf.finish(capture);
    content = &out.sheet;
    MeasurementRecord sheet = bench::fullSurveyRecord();
    PdfPages sheetPdf;
    for (int page = 1; page <= sheetPageCountFor(sheet.lastRow); ++page)
      drawRecordSheetPaperPage(sheetPdf.beginPage(297, 210), sheet, settings, page);
    sheetPdf.finish(capture);
    return out;
  }();
  return streams;
}

void compressStreams(benchmark::State& state, const std::vector<std::string>& streams) {
  const int level = static_cast<int>(state.range(0));
  std::size_t in = 0, out = 0;
  for (const std::string& s : streams) in += s.size();
  for (auto _ : state) {
    out = 0;
    for (const std::string& s : streams) out += zlibCompress(s, level).size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes_in"] = static_cast<double>(in);
  state.counters["bytes_out"] = static_cast<double>(out);
  state.counters["ratio"] = static_cast<double>(out) / static_cast<double>(in);
}
void BM_FlateChartContent(benchmark::State& state) { compressStreams(state, documentStreams().chart); }
void BM_FlateSheetContent(benchmark::State& state) { compressStreams(state, documentStreams().sheet); }
void BM_FlateFontPrograms(benchmark::State& state) { compressStreams(state, documentStreams().fonts); }
BENCHMARK(BM_FlateChartContent)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateSheetContent)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateFontPrograms)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
