#pragma once
// Stratum files: the program's own CLM file (read and written) and the boring-log files
// "QXM Lv305", "RZK Lv305" and "RZK Lv305 2004" (read only), recognised by their first line.

#include <string>
#include <string_view>

#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"

namespace kelvora {

enum class StratumFileKind {
  Clm,            // the extension after the last "." begins with CLM in any case
  QxmLv305,
  RzkLv305,       // "RZK Lv305" and "RZK Lv305 2004" read alike
  NotRecognised,  // a first line that names no known variant: the table was left as it was
  CannotOpen,     // the file could not be read: the table was left as it was
};

struct StratumRead {
  StratumFileKind kind = StratumFileKind::CannotOpen;
  bool clean = true;  // false when some bytes were not code page 932
};

// The kind rule: CLM by extension, otherwise by the first line of the content.
bool isClmPath(const std::string& path);

// Reads the stratum file at path into the layer table by the kind rule.
StratumRead readStratumFile(const std::string& path, MeasurementRecord& record);

// Reads decoded content by the kind rule (for readers of bytes from any source).
StratumFileKind readStratumText(const std::string& text, bool clm, MeasurementRecord& record);

// Reads code page 932 bytes as readStratumFile reads a file: a CLM file whole, a boring log
// line by line as far as its layers go.
StratumRead readStratumBytes(std::string_view bytes, bool clm, MeasurementRecord& record);

// The 20 CLM lines of slots 0..19 ("12.5,\"粘性土\"", empty slots 0,""), each ending in CR LF.
std::string clmText(const MeasurementRecord& record, int* quotesReplaced = nullptr);

struct StratumWrite {
  WriteResult write;
  bool lossless = true;     // false when a character had to be written as "?"
  int quotesReplaced = 0;   // double quotes in names written as ”
};

// Writes slots 0..19 as a CLM file to path, replacing it safely. An empty path writes
// nothing and reports success.
StratumWrite writeStratumFile(const std::string& path, const MeasurementRecord& record);

}  // namespace kelvora
