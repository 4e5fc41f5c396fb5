// The chart command: draws the analysis chart of a measurement file as a PDF, PNG or SVG page.

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/chart/ChartPage.h"
#include "core/chart/ChartPages.h"
#include "core/chart/ChartSections.h"
#include "core/exchange/DeliveryPdf.h"
#include "core/pdf/PageDocument.h"
#include "core/strata/StratumLink.h"
#include "core/text/NumberText.h"

namespace kelvora::cli {

namespace {

// Which depth range a chart file shows: the record's own, every section (one PDF page each),
// or one section (1-based).
struct SectionChoice {
  bool all = false;
  int number = 0;  // 0: the record's own range
};

// Turns one input into one output and returns that job's exit code. PDF jobs may run on several
// threads at once, so each call builds its own AppState and sends its messages through errOut();
// the arguments it gets are only read.
int drawChart(const std::string& in, const std::string& out, PageFileFormat format, const PageSpec& page,
              const SectionChoice& choice, const std::optional<std::string>& settings) {
  AppState state;
  // The settings come before the file because start-up ends with an empty document: opened the
  // other way round, the record just read would be lost.
  if (!startAsProgram(state, settings)) return kExitInput;
  const MeasurementRead read = openAsProgram(state, in);
  if (!wholeForWriting(read, in)) return kExitInput;
  // The chart scale as the main window takes it from the scale box; an empty scale is 1/200.
  state.record.scaleDenominator =
      scaleDenominatorOf(state.record.scaleText.empty() ? std::string_view("1/200") : state.record.scaleText);

  // One height feeds both the fit test and the split into sections, so the section count in the
  // messages below belongs to the paper and orientation chosen for this run.
  const double heightMm = page.heightMm();
  const ChartFit fit = chartFit(state.record, state.settings, static_cast<float>(heightMm));
  const std::vector<DepthSection> sections = chartSections(state.record, state.settings, static_cast<float>(heightMm));
  std::optional<DepthSection> section;
  // How many sections there are depends on the survey's depth and the paper, so a number that is
  // too high shows only here, after the file is read. With 2 sections, --section 3 ends this job
  // as a usage fault before anything is drawn.
  if (choice.number > 0) {
    if (choice.number > static_cast<int>(sections.size())) {
      errOut() << "kelvora-cli: " << in << ": the chart has " << sections.size() << " section"
                << (sections.size() == 1 ? "" : "s") << " on this paper; --section " << choice.number
                << " does not exist\n";
      return kExitUsage;
    }
    // Users count from 1 and the vector from 0: --section 1 takes sections[0]. The test above
    // keeps the index inside the vector. Without --section the optional stays empty, which means
    // the record's own range.
    section = sections[static_cast<std::size_t>(choice.number - 1)];
  } else if (!fit.fits && (!choice.all || sections.size() == 1)) {
    // Reached when the chart does not fit and the page shows a single range: either --sections was
    // not given, or it yields just one section, so splitting does not help. It is a warning only;
    // the page is still drawn and the exit code does not change.
    errOut() << "kelvora-cli: warning: " << in << ": " << chartFitWarning(fit)
              << (choice.all ? "" : " (--sections draws every depth section as its own page)") << "\n";
  }

  WriteResult w;
  // Several sections need a document that takes page after page, so this branch builds one itself,
  // while writePageFile below makes a single page in any of the three formats.
  if (choice.all) {
    PageDocument doc(page.dpi);
    doc.setTitle(deliveryPdfTitle(state.record));
    // When the pages cannot be drawn, doc.write is not called and the output path is left alone.
    // The made-up WriteResult sends that case through the same message and exit code as a failed
    // write.
    w = appendChartSectionPages(doc, state.record, state.settings, page) ? doc.write(out)
                                                                        : WriteResult{false, 0, "the page could not be drawn"};
  } else {
    w = writePageFile(out, format, page, [&](DrawingSurface& surface, double, double pageHeightMm) {
      drawAnalysisChart(surface, state.record, state.settings,
                        printerPageSetup(state.settings, static_cast<float>(pageHeightMm)), section);
    });
  }
  if (!w.ok) {
    errOut() << "kelvora-cli: cannot write " << out << ": " << w.reason << "\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

}  // namespace

// Checks every option before runJobs starts, so a usage fault found here writes no page. Only a
// section number beyond the chart's last section is left for drawChart to find.
int runChart(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--out-dir", "--format", "--settings", "--paper", "--dpi", "--section"},
            {"--landscape", "--sections"});
  if (!args.ok()) return usageError(args.error());

  PagePlan pages;
  if (const auto refused = planPageOutputs(
          args, "chart takes FILE.KVX -o OUT.pdf|OUT.png|OUT.svg or FILE.KVX|FOLDER ... --out-dir DIR", pages))
    return *refused;
  const PageFileFormat format = pages.format;

  SectionChoice choice;
  choice.all = args.flag("--sections");
  if (const auto n = args.option("--section")) {
    const auto v = parseNumberItem(*n);
    // The text is read as a number and then held to whole values: 2 passes, 2.5 differs from its
    // floor and is refused. The upper bound is tested before the cast below, so a huge number
    // cannot overflow the int.
    if (!v || *v != std::floor(*v) || *v < 1 || *v > kMaxChartSections) return usageError("--section takes a section number from 1");
    choice.number = static_cast<int>(*v);
  }
  if (choice.all && choice.number > 0) return usageError("give either --sections or --section N");
  // Only a PDF can hold several pages, so the format must be known before this test; it comes from
  // the plan made above.
  if (choice.all && format != PageFileFormat::Pdf)
    return usageError("--sections writes a PDF; a PNG or SVG holds one section: --section N");

  PageSpec page;
  if (const auto paper = args.option("--paper")) {
    const auto size = paperByName(*paper);
    if (!size) return usageError("unknown paper " + *paper + " (A4, A3, B4, B5, Letter)");
    page.paper = *size;
  }
  page.landscape = args.flag("--landscape");
  if (const auto dpi = args.option("--dpi")) {
    const auto n = parseNumberItem(*dpi);
    if (!n || *n != std::floor(*n) || *n < 1 || *n > 2400) return usageError("--dpi takes a whole number 1..2400");
    page.dpi = static_cast<int>(*n);
  }

  // PDFs are drawn side by side; pictures need the painter, which works on this thread only.
  return runJobs(
      pages.plan,
      [&](const OutputJob& job) {
        // Each job looks up and loads the settings file anew, so no job sees what another one did
        // to its state.
        return drawChart(job.input, job.output, format, page, choice, args.option("--settings"));
      },
      format == PageFileFormat::Pdf);
}

}  // namespace kelvora::cli
