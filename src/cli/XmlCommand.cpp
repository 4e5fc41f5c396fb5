// The xml command: writes the JGS 1317 data sheet of a measurement file.

#include <iostream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/exchange/ExchangeXml.h"
#include "core/strata/StratumLink.h"

namespace kelvora::cli {

namespace {

// Carries out one job and returns its exit code. The output is not touched until the measurement
// file, and the memory file if one is named, have been read whole, so a bad input leaves an
// existing output as it was.
int writeXml(const std::string& in, const std::string& out, const std::optional<std::string>& memory,
             const std::optional<std::string>& settings) {
  AppState state;
  if (!startAsProgram(state, settings)) return kExitInput;
  const MeasurementRead read = openAsProgram(state, in);
  if (!wholeForWriting(read, in)) return kExitInput;
  // As the dialog opens: defaults from the record, then the remembered texts.
  resetExchangeFields(state.exchange, state.record);
  if (memory) {
    const ExchangeMemoryRead m = loadExchangeMemoryFile(state.exchange, *memory);
    if (!m.found) {
      errOut() << "kelvora-cli: " << unreadableInput(*memory) << "\n";
      return kExitInput;
    }
    // By now the loaded texts may be mixed with the defaults from the record, so a partial read
    // ends the job instead of exporting the mixture.
    if (!m.clean) {
      errOut() << "kelvora-cli: " << *memory << ": read only in part; nothing written\n";
      return kExitInput;
    }
  }
  // What these checks find is only warned about; the sheet is still written and the exit code
  // stays that of the write.
  const SheetChecks checks = checkSheetFields(state.record, state.exchange);
  for (const SheetField& f : checks.undeliverable) {
    errOut() << "kelvora-cli: warning: " << sheetElementName(f)
              << " holds characters that delivered data sheets may not contain\n";
  }
  // Indices 8 and 9 count as times of day only among the TestInfo fields; index 8 of another
  // source gets the number message. Reordering the TestInfo fields would need this test changed
  // too.
  for (const SheetField& f : checks.mistyped) {
    errOut() << "kelvora-cli: warning: " << sheetElementName(f)
              << (f.source == SheetField::Source::TestInfo && (f.index == 8 || f.index == 9)
                      ? " is not a time of day (H:MM or HH:MM)\n"
                      : " is not a number\n");
  }
  if (const std::string empty = emptySheetCellsWarning(state.record); !empty.empty()) {
    std::cerr << "kelvora-cli: warning: " << in << ": " << empty << "\n";
  }
  const ExchangeXmlWrite w = writeExchangeXml(out, state.record, state.exchange);
  if (!w.write.ok) {
    errOut() << "kelvora-cli: cannot write " << out << ": " << w.write.reason << "\n";
    return kExitWriteFailed;
  }
  // Characters lost in storing do not fail the job: the file exists, so this warns and still
  // returns kExitOk.
  if (!w.lossless) errOut() << "kelvora-cli: warning: some characters could not be stored as typed\n";
  return kExitOk;
}

}  // namespace

int runXml(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--out-dir", "--exchange", "--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  const OutputPlan plan = planOutputs(args, ".XML");
  if (const auto refused = refusedPlan(plan, "xml takes IN.KVX -o OUT.XML or IN.KVX|FOLDER ... --out-dir DIR"))
    return *refused;
  // The last argument lets the jobs run side by side. Each writeXml call builds its own AppState,
  // so no record or exchange fields pass between files.
  return runJobs(
      plan,
      [&](const OutputJob& job) {
        return writeXml(job.input, job.output, args.option("--exchange"), args.option("--settings"));
      },
      true);
}

}  // namespace kelvora::cli
