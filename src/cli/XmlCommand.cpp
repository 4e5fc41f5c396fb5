// The xml command: writes the JGS 1317 data sheet of a measurement file.

#include <iostream>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/exchange/ExchangeXml.h"

namespace kelvora::cli {

int runXml(const std::vector<std::string>& argv) {
  Args args(argv, {"-o", "--output", "--exchange", "--settings"}, {});
  if (!args.ok()) return usageError(args.error());
  auto out = args.option("-o");
  if (!out) out = args.option("--output");
  if (args.positional().size() != 1 || !out) return usageError("xml takes IN.KVX -o OUT.XML");
  AppState state;
  if (!startAsProgram(state, args.option("--settings"))) return kExitInput;
  const std::string& in = args.positional()[0];
  const MeasurementRead read = openAsProgram(state, in);
  if (!wholeForWriting(read, in)) return kExitInput;
  // As the dialog opens: defaults from the record, then the remembered texts.
  resetExchangeFields(state.exchange, state.record);
  if (const auto memory = args.option("--exchange")) {
    const ExchangeMemoryRead m = loadExchangeMemoryFile(state.exchange, *memory);
    if (!m.found) {
      std::cerr << "kelvora-cli: " << unreadableInput(*memory) << "\n";
      return kExitInput;
    }
    if (!m.clean) {
      std::cerr << "kelvora-cli: " << *memory << ": read only in part; nothing written\n";
      return kExitInput;
    }
  }
  for (const SheetField& f : undeliverableFields(state.record, state.exchange)) {
    std::cerr << "kelvora-cli: warning: " << sheetElementName(f)
              << " holds characters that delivered data sheets may not contain\n";
  }
  const ExchangeXmlWrite w = writeExchangeXml(*out, state.record, state.exchange);
  if (!w.write.ok) {
    std::cerr << "kelvora-cli: cannot write " << *out << ": " << w.write.reason << "\n";
    return kExitWriteFailed;
  }
  if (!w.lossless) std::cerr << "kelvora-cli: warning: some characters could not be stored as typed\n";
  return kExitOk;
}

}  // namespace kelvora::cli
