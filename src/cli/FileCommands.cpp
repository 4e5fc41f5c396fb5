// The commands that read and write the program's own files: show, convert, strata, csv.

#include <iostream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/RecordJson.h"
#include "core/record/GridTable.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"

namespace kelvora::cli {

// Prints the record whatever becomes of the reads, so past the usage checks stdout gets a JSON
// document; the exit code tells whether it can be relied on.
int runShow(const std::vector<std::string>& argv) {
  Args args(argv, {"--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  if (args.positional().size() != 1) return usageError("show takes one measurement file");
  // A settings file that cannot be read leaves the factory settings; the record is still
  // printed, as not complete.
  AppState state;
  // The result is kept instead of ending the command: it goes into the JSON and into the exit code
  // below.
  const bool settingsRead = startAsProgram(state, args.option("--settings"));
  const MeasurementRead read = openAsProgram(state, args.positional()[0]);
  reportUnopened(read, args.positional()[0]);
  writeRecordJson(std::cout, state.record, read, settingsRead);
  std::cout.flush();
  // Both reads must have succeeded: a whole survey shown with factory settings in place of the
  // file the user named still gives exit code 3.
  return settingsRead && readWhole(read) ? kExitOk : kExitInput;
}

int runConvert(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  auto out = args.option("-o");
  // When both spellings are given, -o wins, wherever they stand on the command line.
  if (!out) out = args.option("--output");
  if (args.positional().size() != 1 || !out) return usageError("convert takes IN.KVX -o OUT.KVX");
  AppState state;
  if (!startAsProgram(state, args.option("--settings"))) return kExitInput;
  const MeasurementRead read = openAsProgram(state, args.positional()[0]);
  // A survey read only in part ends here, before the output is opened, so a file already at that
  // path is not replaced by a shortened one.
  if (!wholeForWriting(read, args.positional()[0])) return kExitInput;
  const MeasurementWrite w = writeMeasurementFile(*out, state.record);
  if (!w.write.ok) {
    std::cerr << "kelvora-cli: cannot write " << *out << ": " << w.write.reason << "\n";
    return kExitWriteFailed;
  }
  // The file has been written by now, so this is only a warning and the exit code stays 0. It
  // covers characters that the file's encoding could not hold and quotes that were replaced.
  if (!w.lossless || w.quotesReplaced > 0) {
    std::cerr << "kelvora-cli: warning: some characters could not be stored as typed\n";
  }
  return kExitOk;
}

int runCsv(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  auto out = args.option("-o");
  if (!out) out = args.option("--output");
  if (args.positional().size() != 1 || !out || out->empty()) return usageError("csv takes IN.KVX -o OUT.CSV");
  // Tested before the survey is read. Comparing the files and not the spellings also catches a
  // link or another path to the same survey, which the CSV would otherwise overwrite.
  if (sameFile(args.positional()[0], *out)) return usageError("csv takes IN.KVX -o OUT.CSV: the output is the input");
  AppState state;
  if (!startAsProgram(state, args.option("--settings"))) return kExitInput;
  const MeasurementRead read = openAsProgram(state, args.positional()[0]);
  if (!wholeForWriting(read, args.positional()[0])) return kExitInput;
  // The grid is written from the record as loaded. A failed write gives exit code 1, apart from
  // the 3 of an input that could not be read whole.
  const CsvWrite w = writeCsvFile(*out, state.record);
  if (!w.write.ok) {
    std::cerr << "kelvora-cli: cannot write " << *out << ": " << w.write.reason << "\n";
    return kExitWriteFailed;
  }
  if (!w.lossless) std::cerr << "kelvora-cli: warning: some characters could not be stored as typed\n";
  return kExitOk;
}

// Reads the layers into a record of its own, prints them, and then explains on stderr what kept
// the read from being whole. Apart from a file that cannot be opened, the JSON comes out first in
// every case, so a script finds a document even when the exit code is 3.
int runStrata(const std::vector<std::string>& argv) {
  Args args(argv, {"--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  if (args.positional().size() != 1) return usageError("strata takes one stratum file");
  // The layers do not depend on the settings, but a settings file named and unreadable is an
  // input error here as with every other command.
  if (const auto settings = args.option("--settings")) {
    // This state serves only to try the settings file and is dropped at the end of the block.
    AppState state;
    if (!startAsProgram(state, settings)) return kExitInput;
  }
  MeasurementRecord rec;
  // Emptied first, so that the layers printed are those of the file and not ones a new record may
  // start with.
  rec.clearLayers();
  const StratumRead r = readStratumFile(args.positional()[0], rec);
  // The one outcome that returns before the JSON, leaving stdout empty.
  if (r.kind == StratumFileKind::CannotOpen) {
    std::cerr << "kelvora-cli: " << unreadableInput(args.positional()[0]) << "\n";
    return kExitInput;
  }
  writeLayersJson(std::cout, rec);
  // Flushed before the messages below, so that on a terminal the JSON stands ahead of them.
  std::cout.flush();
  if (r.kind == StratumFileKind::NotRecognised) {
    std::cerr << "kelvora-cli: " << args.positional()[0] << ": not a stratum file\n";
    return kExitInput;
  }
  if (r.kind == StratumFileKind::BoringExchangeNotRead) {
    std::cerr << "kelvora-cli: " << args.positional()[0] << ": boring exchange file of version \""
              << r.exchangeVersion << "\", whose layers are not read\n";
    return kExitInput;
  }
  if (r.kind == StratumFileKind::BoringExchangeParserMissing) {
    std::cerr << "kelvora-cli: " << args.positional()[0] << ": XML, which is not read without the XML module\n";
    return kExitInput;
  }
  if (r.kind == StratumFileKind::XmlEncodingNotRead) {
    std::cerr << "kelvora-cli: " << args.positional()[0] << ": XML in the encoding \"" << r.xmlEncoding
              << "\", which is not read (Shift_JIS, Windows-31J, CP932 and UTF-8 are)\n";
    return kExitInput;
  }
  // From here on the layers were read, at least in part, so nothing returns early: a file can get
  // both this message and the one on damage.
  if (r.entitiesLeftOut) {
    std::cerr << "kelvora-cli: " << args.positional()[0]
              << ": entity references in layer names or depths are never expanded; read without them\n";
  }
  if (r.damaged) {
    std::cerr << "kelvora-cli: " << args.positional()[0]
              << (r.kind == StratumFileKind::Clm ? ": damaged (a depth that is not a number, or a depth without its name)"
                                                 : ": damaged XML")
              << ", read up to the damaged place\n";
  }
  // The messages above do not set the exit code themselves; whole() decides it for each kind that
  // was not turned away earlier.
  return r.whole() ? kExitOk : kExitInput;
}

}  // namespace kelvora::cli
