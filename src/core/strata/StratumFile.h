#pragma once
// Stratum files: the program's own CLM file (read and written), the boring exchange XML of a
// delivery and the boring-log files "QXM Lv305", "RZK Lv305" and "RZK Lv305 2004" (read only).

#include <string>
#include <string_view>
#include <vector>

#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"

namespace kelvora {

enum class StratumFileKind {
  Clm,            // the extension after the last "." begins with CLM in any case
  QxmLv305,
  RzkLv305,       // "RZK Lv305" and "RZK Lv305 2004" read alike
  BoringExchange,           // a boring exchange XML document (root ボーリング情報)
  BoringExchangeNotRead,    // a boring exchange document of a version whose layers are not
                            // read (1.x): the table was left as it was
  BoringExchangeParserMissing,  // an XML document, but the program's XML parser could not be
                                // had: the table was left as it was
  XmlEncodingNotRead,       // an XML document declaring an encoding that is not read (other
                            // than Shift_JIS, Windows-31J, CP932 and UTF-8): the table was left
                            // as it was
  NotRecognised,  // a first line that names no known variant: the table was left as it was
  CannotOpen,     // the file could not be read: the table was left as it was
};

struct StratumRead {
  StratumFileKind kind = StratumFileKind::CannotOpen;
  bool clean = true;      // false when some bytes were not code page 932
  bool damaged = false;   // a boring exchange file that is not well-formed XML, or a CLM file
                          // that breaks off (an item that is no depth, a depth without its
                          // name): the layers before the damaged place were read
  bool entitiesLeftOut = false;  // a boring exchange file whose layers held entity
                                 // references, which are never expanded: their text is missing
  std::string exchangeVersion;  // the DTD_version of a boring exchange file
  std::string xmlEncoding;      // the encoding an XML document declares, as written

  // True when the table holds what the file says (no unreadable bytes, no damage).
  bool whole() const { return clean && !damaged && !entitiesLeftOut; }
  // True when the layer table was replaced by what the file holds.
  bool tableRead() const {
    return kind == StratumFileKind::Clm || kind == StratumFileKind::QxmLv305 || kind == StratumFileKind::RzkLv305 ||
           kind == StratumFileKind::BoringExchange;
  }
};

// A layer depth from a text: its leading number (0 when none), held within the single-precision
// range so that a CLM file can hold it ("1e40" gives the largest single value, not infinity).
float layerDepthOf(std::string_view text);

// The kind rule: CLM by extension; otherwise by content: a boring exchange XML document
// whatever its extension, else by the first line.
bool isClmPath(const std::string& path);

// Reads the stratum file at path into the layer table by the kind rule.
StratumRead readStratumFile(const std::string& path, MeasurementRecord& record);

// Reads decoded content by the kind rule (for readers of bytes from any source).
StratumRead readStratumText(const std::string& text, bool clm, MeasurementRecord& record);

// Reads code page 932 bytes as readStratumFile reads a file: a CLM file and a boring exchange
// document whole, a boring log line by line as far as its layers go.
StratumRead readStratumBytes(std::string_view bytes, bool clm, MeasurementRecord& record);

// The 20 CLM lines of slots 0..19 ("12.5,\"粘性土\"", empty slots 0,""), each ending in CR LF.
std::string clmText(const MeasurementRecord& record, int* quotesReplaced = nullptr);

// The slots 0..19 whose names hold a character that code page 932 cannot hold (written as "?").
std::vector<int> unencodableLayerSlots(const MeasurementRecord& record);

struct StratumWrite {
  WriteResult write;
  bool lossless = true;     // false when a character had to be written as "?"
  int quotesReplaced = 0;   // double quotes in names written as ”
};

// Writes slots 0..19 as a CLM file to path, replacing it safely. An empty path writes
// nothing and reports success.
StratumWrite writeStratumFile(const std::string& path, const MeasurementRecord& record);

}  // namespace kelvora
