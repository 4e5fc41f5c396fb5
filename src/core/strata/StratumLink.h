#pragma once
// A measurement file as the program opens it: its own items (core/record/MeasurementFile.h),
// then the stratum file it links, which fills the layer table.

#include <string>
#include <string_view>

#include "core/record/MeasurementFile.h"
#include "core/record/MeasurementRecord.h"
#include "core/strata/StratumFile.h"

namespace kelvora {

struct MeasurementRead : MeasurementItemsRead {
  bool stratumLinkFollowed = false;
  std::string stratumPathUsed;  // the stratum file that was read, when one was
  StratumRead stratum;
};

// Reads the file at path into a record the caller emptied with clearRecordForLoad(). Reading
// stops at the first item that cannot be read; what was read before stays. When the whole
// file was read and the record names a stratum file that exists, the layer table is read from
// it (a relative link from the file's folder; a missing link is looked for by name beside the
// file). Sets modified to false. The caller recounts the rows.
MeasurementRead readMeasurementFile(const std::string& path, MeasurementRecord& record);

// As readMeasurementFile, from bytes; documentFolder is where the stratum link is looked for
// ("" follows no link).
MeasurementRead readMeasurementBytes(std::string_view bytes, MeasurementRecord& record,
                                     const std::string& documentFolder);

// The stratum file a stored link names, as the reader follows it: the stored path when it
// names a file (relative paths from documentFolder), otherwise a file of the same name in any
// letter case in documentFolder. "" when there is none.
std::string resolveStratumLink(const std::string& storedPath, const std::string& documentFolder);

}  // namespace kelvora
