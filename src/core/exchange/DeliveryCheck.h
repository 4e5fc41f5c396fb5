#pragma once
// What a delivery checker would reject in a TEST folder: the management file GRNDTST.XML, the
// boring folders BRGnnnn and the files in them, read as a checker reads them.

#include <string>
#include <vector>

namespace kelvora {

struct DeliveryFault {
  enum class Kind {
    NoManagementFile,  // GRNDTST.XML is missing, or cannot be read as a management file
    PairWithoutTwin,   // a data sheet TSnnnmmm.XML without its TSnnnmmm.PDF, or the PDF alone
    NotListed,         // a file of a boring folder that no entry of the management file names
    EntryWithoutFile,  // an entry names a file (or a folder) that is not there
    WrongFolderName,   // a data sheet's フォルダ名 is not the folder it stands in
    DtdMissing,        // the document type file a DOCTYPE names is not beside the document
    NameOutsidePattern,  // a folder or file whose name is none of the delivery's
    NotWellFormed,     // a data sheet that is not well-formed XML
    NotShiftJis,       // a data sheet not in Shift_JIS
  };
  Kind kind;
  std::string path;    // relative to the TEST folder, "/" between parts
  std::string detail;  // the name or value concerned, when there is one
};

// A short English name of the kind ("pair-without-twin" …), for the batch tool's JSON.
const char* deliveryFaultCode(DeliveryFault::Kind kind);

// The faults of the TEST folder, in the order of its folders and files (names sorted). Empty
// for a clean folder. A folder that cannot be read gives NoManagementFile.
std::vector<DeliveryFault> checkDeliveryFolder(const std::string& folder);

}  // namespace kelvora
