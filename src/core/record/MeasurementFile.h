#pragma once
// The measurement file (*.KVX): one MeasurementRecord as comma-separated items in code page
// 932 with CR LF. Read in the layouts "KVR003", "KVR002", "KVR001" and the untagged oldest
// layout; always written as "KVR003".

#include <string>
#include <vector>
#include <string_view>

#include "core/record/MeasurementRecord.h"
#include "core/strata/StratumFile.h"
#include "core/text/FileIO.h"

namespace kelvora {

enum class MeasurementVersion { Unknown, KVR003, KVR002, KVR001, Oldest };

// "KVR003", "KVR002", "KVR001", "oldest", or "" for Unknown.
const char* versionName(MeasurementVersion v);

enum class ReadStop {
  None,            // the whole file was read
  CannotOpen,      // the file could not be opened or read
  EndOfFile,       // the file ended before a required item
  NotANumber,      // an item where a number belongs is empty, quoted or not a number
  OutOfRange,      // a whole number outside its field, or a row count that does not fit
};

struct MeasurementRead {
  MeasurementVersion version = MeasurementVersion::Unknown;
  bool complete = false;   // every required item was read and all bytes were code page 932
  ReadStop stop = ReadStop::None;
  int stopItem = 0;        // 1-based number of the item where reading stopped (0 when none)
  int stopLine = 0;        // 1-based line of that item
  bool clean = true;       // false when some bytes were not code page 932 (read as U+FFFD)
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

struct MeasurementText {
  std::string text;        // UTF-8
  int quotesReplaced = 0;  // double quotes in texts written as ”
};

// The "KVR003" text of the record, rows 0..lastRow.
MeasurementText measurementFileText(const MeasurementRecord& record);

// A text field of the measurement file, for naming it to the user; index is the time column
// of a label or a marker (0 for the others).
struct MeasurementTextField {
  enum class Source { SurveyName, BoringNo, ScaleText, TestDate, Tester, ChartName, Notes, StratumLink, TimeLabel, Marker, Unit };
  Source source = Source::SurveyName;
  int index = 0;
  bool operator==(const MeasurementTextField&) const = default;
};

// The text fields of the file whose characters code page 932 cannot all hold (they would be
// written as "?"), in the order of the file.
std::vector<MeasurementTextField> unencodableFields(const MeasurementRecord& record);

struct MeasurementWrite {
  WriteResult write;
  bool lossless = true;     // false when a character had to be written as "?"
  int quotesReplaced = 0;
};

// Writes the record as "KVR003" to path safely; on success modified becomes false, on
// failure the previous file and modified are left as they were.
MeasurementWrite writeMeasurementFile(const std::string& path, MeasurementRecord& record);

}  // namespace kelvora
