#pragma once
// The measurement file (*.KVX): one MeasurementRecord as comma-separated items in code page
// 932 with CR LF. Read in the layouts "KVR003", "KVR002", "KVR001" and the untagged oldest
// layout; always written as "KVR003".

#include <string>
#include <vector>
#include <string_view>

#include "core/record/MeasurementRecord.h"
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

// How far the measurement file's own items were read (the stratum file it links is read by
// readMeasurementFile, core/strata/StratumLink.h).
struct MeasurementItemsRead {
  MeasurementVersion version = MeasurementVersion::Unknown;
  bool complete = false;   // every required item was read and all bytes were code page 932
  ReadStop stop = ReadStop::None;
  int stopItem = 0;        // 1-based number of the item where reading stopped (0 when none)
  int stopLine = 0;        // 1-based line of that item
  bool clean = true;       // false when some bytes were not code page 932 (read as U+FFFD)
};

// Reads the items of a measurement file's bytes into a record the caller emptied with
// clearRecordForLoad(). Reading stops at the first item that cannot be read; what was read
// before stays. Sets modified to false. Follows no stratum link.
MeasurementItemsRead readMeasurementItems(std::string_view bytes, MeasurementRecord& record);
// The same, taking the bytes over: they are let go once decoded, so that a large file is not
// held twice over while its items are read.
MeasurementItemsRead readMeasurementItems(std::string&& bytes, MeasurementRecord& record);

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
