// The check command: what a delivery checker would reject in a TEST folder, one line a fault.

#include <iostream>
#include <sstream>

#include "cli/BatchInputs.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "core/exchange/DeliveryCheck.h"
#include "core/text/FileIO.h"
#include "core/xml/XmlTree.h"

namespace kelvora::cli {

namespace {

// Words one fault for both the text and the JSON output. What detail holds depends on the kind: a
// root element, a folder, a document type or a note on the encoding. Where it may be empty, the
// shorter wording is used.
std::string faultText(const DeliveryFault& f) {
  using Kind = DeliveryFault::Kind;
  switch (f.kind) {
    case Kind::NoManagementFile:
      return f.detail.empty() ? "no management file" : "not a management file (root " + f.detail + ")";
    // Names the half that is missing, not the one found: a path ending in .XML lacks its PDF, and
    // any other path lacks its XML. The ending is compared in capitals only.
    case Kind::PairWithoutTwin: return "without its twin (" + std::string(f.path.ends_with(".XML") ? "PDF" : "XML") + ")";
    case Kind::NotListed: return "not listed in GRNDTST.XML";
    case Kind::EntryWithoutFile: return f.detail.empty() ? "listed, but not there" : "lists the folder " + f.detail + ", which is not there";
    case Kind::WrongFolderName: return "names the folder " + f.detail + ", not its own";
    case Kind::DtdMissing: return "names the document type " + f.detail + ", which is not beside it";
    case Kind::NameOutsidePattern: return "a name outside the delivery's patterns";
    case Kind::NotWellFormed: return "not well-formed XML";
    case Kind::NotShiftJis: return f.detail.empty() ? "not Shift_JIS" : "not Shift_JIS (" + f.detail + ")";
  }
  // The switch has no default, so a compiler that checks enum switches can point at a kind added
  // later; until it is handled, such a kind gets an empty text.
  return {};
}

}  // namespace

int runCheck(const std::vector<std::string>& argv) {
  Args args(argv, {}, {"--json"});
  if (!args.ok()) return usageError(args.error());
  if (args.positional().size() != 1) return usageError("check takes one DIR");
  const std::string& folder = args.positional()[0];
  if (!isFolder(folder)) {
    std::cerr << "kelvora-cli: " << folder << ": not a folder\n";
    return kExitInput;
  }
  // Without the XML parser every document would look broken: the folder is not checked at all.
  if (!xmlParser()) {
    std::cerr << "kelvora-cli: " << folder << ": not checked: its XML documents are not read without the XML module\n";
    return kExitInput;
  }
  const std::vector<DeliveryFault> faults = checkDeliveryFolder(folder);
  // Both forms of output are gathered here and printed in one go at the end.
  std::ostringstream out;
  if (args.flag("--json")) {
    JsonWriter j(out);
    // The clean member repeats what an empty faults array says, so a script can test one boolean.
    // Each fault carries a code for programs and the wording of faultText for people.
    j.beginObject().key("folder").value(folder).key("clean").value(faults.empty()).key("faults").beginArray();
    for (const DeliveryFault& f : faults)
      j.beginObject().key("path").value(f.path).key("fault").value(std::string(deliveryFaultCode(f.kind)))
          .key("message").value(faultText(f)).endObject();
    j.endArray().endObject();
    out << "\n";
  } else {
    for (const DeliveryFault& f : faults) out << f.path << ": " << faultText(f) << "\n";
    if (faults.empty()) out << folder << ": nothing a delivery check would reject\n";
  }
  printOut(out.str());
  // Faults give exit code 3, the same as a folder that was not checked. The two differ on stdout:
  // a finished check prints there, while the refusals above write to stderr alone.
  return faults.empty() ? kExitOk : kExitInput;
}

}  // namespace kelvora::cli
