// The sheet command: the measurement record sheet of a measurement file as a PDF of every
// page (or of one), or one page as PNG or SVG, A4 landscape at paper scale. Several inputs
// (files or folders) go with --out-dir DIR, each written under its base name.

#include <cmath>
#include <iostream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/pdf/PageDocument.h"
#include "core/sheet/RecordSheet.h"
#include "core/sheet/SheetPages.h"
#include "core/strata/StratumLink.h"
#include "core/text/NumberText.h"

namespace kelvora::cli {

namespace {

// A whole number within [low, high] read from an option's text.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
  const auto n = parseNumberItem(text);
  if (!n || *n != std::floor(*n) || *n < low || *n > high) return std::nullopt;
  return static_cast<int>(*n);
}

int writeSheet(const std::string& in, const std::string& out, PageFileFormat format, const PageSpec& paper,
               std::optional<int> page, const std::optional<std::string>& settings) {
  AppState state;
  if (!startAsProgram(state, settings)) return kExitInput;
  const MeasurementRead read = openAsProgram(state, in);
  if (!wholeForWriting(read, in)) return kExitInput;
  const int pages = sheetPageCountFor(state.record.lastRow);
  if (page && *page > pages) {
    errOut() << "kelvora-cli: " << in << ": --page " << *page << " is beyond the sheet's " << pages
              << (pages == 1 ? " page" : " pages") << "\n";
    return kExitUsage;
  }

  WriteResult w;
  if (format == PageFileFormat::Pdf) {
    w = saveRecordSheetAsPdf(out, state.record, state.settings, page, paper.dpi);
  } else {
    w = writePageFile(out, format, paper, [&](DrawingSurface& surface, double, double) {
      drawRecordSheetPaperPage(surface, state.record, state.settings, page.value_or(1));
    });
  }
  if (!w.ok) {
    errOut() << "kelvora-cli: cannot write " << out << ": " << w.reason << "\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

}  // namespace

int runSheet(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--out-dir", "--format", "--settings", "--page", "--dpi"}, {});
  if (!args.ok()) return usageError(args.error());
  PagePlan pages;
  if (const auto refused = planPageOutputs(
          args, "sheet takes FILE.KVX -o OUT.pdf|OUT.png|OUT.svg or FILE.KVX|FOLDER ... --out-dir DIR", pages))
    return *refused;
  std::optional<int> page;
  if (const auto p = args.option("--page")) {
    page = wholeNumber(*p, 1, kRowCount);
    if (!page) return usageError("--page takes a page number");
  }
  PageSpec paper = kSheetPage;
  if (const auto dpi = args.option("--dpi")) {
    const auto n = wholeNumber(*dpi, 1, 2400);
    if (!n) return usageError("--dpi takes a whole number 1..2400");
    paper.dpi = *n;
  }

  // PDFs are drawn side by side; pictures need the painter, which works on this thread only.
  return runJobs(
      pages.plan,
      [&](const OutputJob& job) {
        return writeSheet(job.input, job.output, pages.format, paper, page, args.option("--settings"));
      },
      pages.format == PageFileFormat::Pdf);
}

}  // namespace kelvora::cli
