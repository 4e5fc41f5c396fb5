// The chart command: draws the analysis chart of a measurement file as a PDF, PNG or SVG page.

#include <QGuiApplication>
#include <QPageSize>
#include <cstdlib>
#include <iostream>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/chart/ChartPage.h"
#include "core/text/NumberText.h"
#include "render/FontMapping.h"
#include "render/PageTarget.h"

namespace kelvora::cli {

namespace {

std::optional<QPageSize> paperByName(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n == "A4") return QPageSize(QPageSize::A4);
  if (n == "A3") return QPageSize(QPageSize::A3);
  if (n == "B4") return QPageSize(QPageSize::B4);
  if (n == "B5") return QPageSize(QPageSize::JisB5);
  if (n == "LETTER") return QPageSize(QPageSize::Letter);
  return std::nullopt;
}

}  // namespace

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  usePageFontConfiguration();
  static int argc = 1;
  static char name[] = "kelvora-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

int runChart(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--settings", "--paper", "--dpi"}, {"--landscape"});
  if (!args.ok()) return usageError(args.error());
  auto out = args.option("-o");
  if (!out) out = args.option("--output");
  if (args.positional().size() != 1 || !out) return usageError("chart takes FILE.KVX -o OUT.pdf|OUT.png|OUT.svg");
  const auto format = pageFormatForPath(*out);
  if (!format) return usageError("the output must end in .pdf, .png or .svg");

  PageOptions page;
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

  AppState state;
  startAsProgram(state, args.option("--settings"));
  const MeasurementRead read = openAsProgram(state, args.positional()[0]);
  if (!wholeForWriting(read, args.positional()[0])) return kExitInput;
  // The chart scale as the main window takes it from the scale box; an empty scale is 1/200.
  state.record.scaleDenominator =
      scaleDenominatorOf(state.record.scaleText.empty() ? std::string_view("1/200") : state.record.scaleText);

  ensureGuiApplication();
  const WriteResult w = writePageFile(*out, *format, page, [&](DrawingSurface& surface, double, double heightMm) {
    drawAnalysisChart(surface, state.record, state.settings,
                      printerPageSetup(state.settings, static_cast<float>(heightMm)));
  });
  if (!w.ok) {
    std::cerr << "kelvora-cli: cannot write " << *out << ": " << w.reason << "\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

}  // namespace kelvora::cli
