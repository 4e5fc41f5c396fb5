#pragma once
// The JGS 1317-2003 electronic data sheet of the groundwater-flow-layer logging test by tracer
// (DTD B1317_02.DTD, version "02"), built from the measurement record and the exchange fields.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/ExchangeFields.h"
#include "core/text/FileIO.h"

namespace kelvora {

struct MeasurementRecord;

// The document type file the data sheet's DOCTYPE names; delivery wants it beside the XML.
inline constexpr std::string_view kExchangeDtdName = "B1317_02.DTD";

// The test the data sheet describes: its 試験コード, 基準番号 and 試験名称.
inline constexpr std::string_view kSheetTestCode = "B1317";
inline constexpr std::string_view kSheetStandardNo = "JGS 1317-2003";
inline constexpr std::string_view kSheetTestName = "トレーサーによる地下水流動層検層";

// A test date as the data sheet writes it: "YYYY-MM-DD" when it reads as a date, else as typed.
std::string sheetDateText(const std::string& testDate);

// The lines of the document, UTF-8, without line ends; nesting by 2 blanks per level. The rows
// run from the shallow end to the deep end whichever way the grid was typed; columns 0 and 1
// are the values before and immediately after injection, columns 2 to the last one with a label
// among 3..9 the elapsed-time measurements. Resistivities are multiplied by the record's
// conversion factor (Ω·m in the file); changes are against column 1. The two test dates are
// "YYYY-MM-DD" when testDate reads as a date, the text as typed otherwise. Without a water level
// in column 0 the effective water depth and the water volume are empty; without rows the top
// and bottom depth are empty and no measurement record is written. "&", "<" and ">" in values
// are written as entity references; control characters that XML cannot hold are left out.
std::vector<std::string> exchangeXmlLines(const MeasurementRecord& record, const ExchangeFields& fields);

struct ExchangeXmlWrite {
  WriteResult write;
  bool lossless = true;  // false when a character had to be written as "?" (not code page 932)
};

// The document's bytes as writeExchangeXml writes them; lossless as there.
std::string exchangeXmlBytes(const MeasurementRecord& record, const ExchangeFields& fields, bool* lossless = nullptr);

// The same bytes handed to `sink` as they are made, a line (or a slice of a long value) at a
// time, never held whole; the return is lossless as there.
bool exchangeXmlTo(const std::function<void(std::string_view)>& sink, const MeasurementRecord& record,
                   const ExchangeFields& fields);

// Writes the document as code page 932 with CR LF line ends to `path`, replacing any file there
// only when the whole document is written. The bytes go to the disk as they are made (through
// SafeWriter), so the document is never held whole.
ExchangeXmlWrite writeExchangeXml(const std::string& path, const MeasurementRecord& record,
                                  const ExchangeFields& fields);

// A text field written into the data sheet, for naming it to the user.
struct SheetField {
  enum class Source { TitleInfo, TestInfo, SurveyName, TestDate, Tester, Notes };
  Source source = Source::TitleInfo;
  int index = 0;  // the entry of titleInfo or testInfo; 0 for the record's fields
  bool operator==(const SheetField&) const = default;
};

// The element of the data sheet that holds the field ("調査件名", "緯度_度", "コメント" …).
std::string_view sheetElementName(const SheetField& field);

// True when every character of the text may stand in a delivered data sheet: characters of
// JIS X 0208 and ASCII printable characters (with tab and line breaks). Half-width katakana,
// vendor extensions of code page 932 (①, Ⅰ, ㈱, 髙 …), characters code page 932 cannot hold at
// all and control characters make it false.
bool deliverableText(std::string_view utf8);

// The fields written into the data sheet whose texts are not deliverable, in the order of the
// document. The texts are written unchanged all the same.
std::vector<SheetField> undeliverableFields(const MeasurementRecord& record, const ExchangeFields& fields);

// The fields written into the data sheet whose characters code page 932 cannot all hold (they
// are written as "?"), in the order of the document.
std::vector<SheetField> unencodableSheetFields(const MeasurementRecord& record, const ExchangeFields& fields);

// The fields of the memory file KVXEXCH.INI (titleInfo 0..14, testInfo 4..10) whose
// characters code page 932 cannot all hold.
std::vector<SheetField> unencodableMemoryFields(const ExchangeFields& fields);

// True when the text is a time of day as H:MM or HH:MM (hours 0..23, minutes 00..59, blanks
// around it allowed): "0:00" and "13:05" are, "25:99", "1:5" and "13時" are not.
bool timeOfDayText(std::string_view text);

// The exchange fields whose value is not of its kind, in the order of the document: a number
// field (one with a format on leaving: position, elevation, coordinates, water levels, strainer,
// diameter, temperature, salt) that is not empty and does not read as a number as a whole, and
// a start or end time that is not empty and not H:MM or HH:MM. Delivery checkers reject such
// sheets; the texts are written unchanged all the same.
std::vector<SheetField> mistypedFields(const ExchangeFields& fields);

// The last time column the data sheet writes as an elapsed-time measurement: the last one with
// a label among 3..9, or 0 (none after column 1) when none has one.
int lastSheetColumn(const MeasurementRecord& record);

// A cell of the data rows that the data sheet writes but that holds nothing: the data sheet
// would write it as a measured 0.00. row is the record row, column the time column, or -1 for
// the depth.
struct SheetCell {
  int row = 0;
  int column = 0;
  bool operator==(const SheetCell&) const = default;
};

// The empty cells (0) inside the data, row by row: rows 0..lastRow (as lastRow stands; call
// recountRows first), the depth and the columns the data sheet writes (0, 1 and 2..
// lastSheetColumn) up to the last of them that holds a value in one of those rows.
std::vector<SheetCell> emptySheetCells(const MeasurementRecord& record);

// The batch tool's warning about them: "empty cells in the data rows are written as measured
// 0.00: row 7 10分後, row 9 depth (2 in all)", the first five named; "" when there are none.
std::string emptySheetCellsWarning(const MeasurementRecord& record);

// What the checks before writing a delivered data sheet found.
struct SheetChecks {
  std::vector<SheetField> undeliverable;  // characters the delivery rules forbid
  std::vector<SheetField> mistyped;       // values not of their kind
  bool clean() const { return undeliverable.empty() && mistyped.empty(); }
};

SheetChecks checkSheetFields(const MeasurementRecord& record, const ExchangeFields& fields);

}  // namespace kelvora
