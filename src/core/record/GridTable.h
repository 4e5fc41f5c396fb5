#pragma once
// The measurement grid as a table of texts, as spreadsheets hold it: the copy to the
// clipboard, the CSV file, the block paste from a spreadsheet and the CSV read.
//
// The table's layout, shared by the copy, the CSV file and the CSV read:
//   No.      | 深度(m) | time label 0 … time label 9
//   孔内水位 |         | water level 0 … water level 9   (empty for no level)
//   1        | depth   | value 0 … value 9                 (one line per row, "0.00", empty for 0)

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"

namespace kelvora {

using TableRow = std::vector<std::string>;  // UTF-8 cells
using Table = std::vector<TableRow>;

// The caption cells of the table.
inline constexpr std::string_view kTableNumberCaption = "No.";
inline constexpr std::string_view kTableDepthCaption = "深度(m)";
inline constexpr std::string_view kTableLevelCaption = "孔内水位";

// The whole grid as a table: the caption line, the water-level line and the rows 1 .. the
// last row holding any depth or value (which is lastRow + 1 when no row in between is empty,
// so that rows typed below an empty one are not left out).
Table gridTable(const MeasurementRecord& record);

// Tab-separated text of a table, each line ending in CR LF, as spreadsheets put it on the
// clipboard.
std::string tabSeparatedText(const Table& table);

// One CSV line of a row: cells separated by commas, quoted (with inner quotes doubled) only
// when they hold a comma, a quote or a line break.
std::string csvLine(const TableRow& row);

// Reads a typed number as the grid's boxes read it: blanks around it are ignored and
// full-width digits, point, signs and blanks count as their half-width forms ("１２．５").
// Nothing when the text is not a number or lies outside single precision.
std::optional<float> readTypedNumber(std::string_view text);

// Splits delimited text (tabs or commas, quoted cells with doubled quotes, CR LF, CR or LF)
// into a table. The separator is the tab when the first line holds one, else the comma.
// A trailing line break adds no empty line. lineNumbers receives the line (from 1) on which
// each row starts.
Table parseDelimitedText(std::string_view text, std::vector<int>* lineNumbers = nullptr);

// Where a block paste starts: a grid box (column -1 is the depth column, 0..9 the time
// columns) in a record row, or a water-level box (row unused).
struct PasteAnchor {
  bool waterLevels = false;
  int row = 0;
  int column = 0;
};

// A box of the grid, for naming it: a record row and a column (-1 the depth, 0..9 the time
// columns), or a water level (row unused).
struct GridCell {
  int row = 0;
  int column = 0;
  bool waterLevel = false;
  bool operator==(const GridCell&) const = default;
};

struct PasteResult {
  int taken = 0;     // cells written into the record (an empty cell clears its box)
  int skipped = 0;   // cells that were not numbers (or too large to hold); their boxes are emptied
  int leftOut = 0;   // cells beyond row 800 or the last time column (or below the levels' line)
  std::vector<GridCell> skippedCells;  // the boxes of the skipped cells, in the block's order
  bool changed() const { return taken > 0 || skipped > 0; }
};

// Pastes a block into the record from the anchor to the right and down. A water-level anchor
// fills the levels to the right from its first line; further lines are left out. An empty
// cell clears (0; no level for a water level); a cell that is not a number is skipped and its
// box emptied the same way, so that no box holds a value that came from neither the record
// nor the block.
PasteResult pasteBlock(MeasurementRecord& record, const PasteAnchor& anchor, const Table& block);

// Decodes the bytes of a CSV file: UTF-8 with or without a byte-order mark when they are
// valid UTF-8, otherwise code page 932.
std::string decodeTableFile(std::string_view bytes);

// A line of a table file that was left out: its number in the file (from 1) and the grid
// row number (No., from 1) it names or would have filled; 0 when it names none.
struct BadTableLine {
  int line = 0;
  int gridNo = 0;
  bool operator==(const BadTableLine&) const = default;
};

// A cell of a taken line that was not a number: its line in the file and its box, left empty.
struct BadTableCell {
  int line = 0;
  GridCell cell;
  bool operator==(const BadTableCell&) const = default;
};

// Most bad lines, and most bad cells, a table read names; the rest are only counted.
inline constexpr std::size_t kBadLinesListed = 100;

struct TableRead {
  bool opened = false;
  std::vector<BadTableLine> badLines;  // the first kBadLinesListed lines that could not be read at all; left out
  std::vector<BadTableCell> badCells;  // the first kBadLinesListed cells left empty in lines that were taken
  int badLineCount = 0;                // every line left out
  int badCellCount = 0;                // every cell left empty
  int takenLines = 0;                  // lines of the layout taken: the caption, the levels, the rows
};

// True when the grid holds any depth, value, water level or time label that differs from an
// empty document's.
bool gridHoldsData(const MeasurementRecord& record);

// Replaces the grid of the record by a table in the layout above: the caption line gives the
// time labels, the water-level line the levels, each further line a row (the number in its
// first cell places it, else it follows the previous row). Lines that are not of the layout
// (a row number that is not one or outside 1..801, cells past the last time column, not one
// cell that reads) are counted, listed and left out; in the other lines a cell that is not a number
// is left empty and listed, and the rest of its line is taken. The record's rows are recounted.
TableRead applyTable(MeasurementRecord& record, const Table& table, const std::vector<int>& lineNumbers);

// Reads CSV bytes (decoded as decodeTableFile does, split as parseDelimitedText splits) into
// the record as applyTable does, line by line: it holds one line's cells of the layout at a
// time, never the table, so memory stays small for a file of any number or length of lines.
// A line with a cell longer than kMaxLineBytes (without its surrounding blanks) is not of the
// layout.
TableRead readTableBytes(std::string_view bytes, MeasurementRecord& record);

// Reads a CSV file as readTableBytes reads bytes, a block at a time. opened is false (and the
// record untouched) when the file cannot be read: not a regular file, larger than
// kMaxInputFileBytes, or a read error.
TableRead readCsvFile(const std::string& path, MeasurementRecord& record);

struct CsvWrite {
  WriteResult write;
  bool lossless = true;  // false when a character had to be written as "?"
};

// Writes the grid table as a CSV file: code page 932, CR LF, through the safe write.
CsvWrite writeCsvFile(const std::string& path, const MeasurementRecord& record);

}  // namespace kelvora
