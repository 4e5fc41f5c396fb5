#include "core/record/GridTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/text/Codec.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

std::string twoDecimals(float v) { return format(v, "0.00"); }

std::string cellText(float v) { return v == 0.0f ? std::string() : twoDecimals(v); }

std::string levelText(float v) { return v == noWaterLevel ? std::string() : twoDecimals(v); }

// The last row holding a depth or a value in a time column; -1 when there is none.
int lastRowHoldingData(const MeasurementRecord& r) {
  for (int row = kMaxRow; row >= 0; --row) {
    if (r.depths[row] != 0.0f) return row;
    for (int c = 0; c < kTimeColumns; ++c)
      if (r.resistivity[row][c] != 0.0f) return row;
  }
  return -1;
}

std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}


bool emptyLine(const TableRow& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& c) { return trimmed(c).empty(); });
}

// Reads cells first.. of a row as numbers, an empty cell as emptyValue; a cell that is not a
// number gives emptyValue too and its index in `bad`. Returns how many cells read as numbers.
template <std::size_t N>
int readNumberCellsKeeping(const TableRow& row, std::size_t first, float emptyValue, std::array<float, N>& out,
                           std::vector<std::size_t>& bad) {
  int read = 0;
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = first + k;
    out[k] = emptyValue;
    if (i >= row.size() || trimmed(row[i]).empty()) continue;
    if (const auto v = readTypedNumber(row[i])) {
      out[k] = *v;
      ++read;
    } else {
      bad.push_back(k);
    }
  }
  return read;
}

}  // namespace

Table gridTable(const MeasurementRecord& record) {
  Table t;
  TableRow caption{std::string(kTableNumberCaption), std::string(kTableDepthCaption)};
  TableRow levels{std::string(kTableLevelCaption), std::string()};
  for (int c = 0; c < kTimeColumns; ++c) {
    caption.push_back(record.timeLabels[c]);
    levels.push_back(levelText(record.waterLevels[c]));
  }
  t.push_back(std::move(caption));
  t.push_back(std::move(levels));
  MeasurementRecord counted = record;
  counted.recountRows();
  const int last = std::max<int>(counted.lastRow, lastRowHoldingData(record));
  for (int row = 0; row <= last; ++row) {
    TableRow line{std::to_string(row + 1), cellText(record.depths[row])};
    for (int c = 0; c < kTimeColumns; ++c) line.push_back(cellText(record.resistivity[row][c]));
    t.push_back(std::move(line));
  }
  return t;
}

std::string tabSeparatedText(const Table& table) {
  std::string out;
  for (const TableRow& row : table) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += '\t';
      out += row[i];
    }
    out += "\r\n";
  }
  return out;
}

std::string csvLine(const TableRow& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& cell = row[i];
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
      out += cell;
      continue;
    }
    out += '"';
    for (char c : cell) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::optional<float> readTypedNumber(std::string_view text) {
  const TypedNumber t = typedNumber(text);
  if (t.kind != TypedNumber::Kind::Number) return std::nullopt;
  return static_cast<float>(t.value);
}

Table parseDelimitedText(std::string_view text, std::vector<int>* lineNumbers) {
  Table table;
  if (lineNumbers) lineNumbers->clear();
  const std::size_t firstEnd = text.find_first_of("\r\n");
  const char separator = text.substr(0, firstEnd).find('\t') != std::string_view::npos ? '\t' : ',';
  TableRow row;
  std::string cell;
  int line = 1;
  int rowLine = 1;
  bool quoted = false;
  bool inRow = false;
  const auto endRow = [&] {
    row.push_back(std::move(cell));
    cell.clear();
    table.push_back(std::move(row));
    row.clear();
    if (lineNumbers) lineNumbers->push_back(rowLine);
    inRow = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inRow) {
      inRow = true;
      rowLine = line;
    }
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) ++line;
        cell += c;
      }
      continue;
    }
    if (c == '"' && cell.empty()) {
      quoted = true;
    } else if (c == separator) {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
      ++line;
    } else {
      cell += c;
    }
  }
  if (inRow) endRow();
  return table;
}

PasteResult pasteBlock(MeasurementRecord& record, const PasteAnchor& anchor, const Table& block) {
  PasteResult result;
  for (std::size_t li = 0; li < block.size(); ++li) {
    const TableRow& line = block[li];
    for (std::size_t ci = 0; ci < line.size(); ++ci) {
      const std::string cell = trimmed(line[ci]);
      const long long column = static_cast<long long>(anchor.column) + static_cast<long long>(ci);
      const long long row = static_cast<long long>(anchor.row) + static_cast<long long>(li);
      const bool beyond = anchor.waterLevels ? (li > 0 || column >= kTimeColumns)
                                             : (row > kMaxRow || column >= kTimeColumns);
      if (beyond) {
        ++result.leftOut;
        continue;
      }
      std::optional<float> v;
      if (cell.empty()) {
        v = anchor.waterLevels ? noWaterLevel : 0.0f;
      } else {
        v = readTypedNumber(cell);
      }
      if (!v) {
        ++result.skipped;
        result.skippedCells.push_back({static_cast<int>(row), static_cast<int>(column), anchor.waterLevels});
        v = anchor.waterLevels ? noWaterLevel : 0.0f;
      } else {
        ++result.taken;
      }
      if (anchor.waterLevels) {
        record.waterLevels[column] = *v;
      } else if (column < 0) {
        record.depths[row] = *v;
      } else {
        record.resistivity[row][column] = *v;
      }
    }
  }
  if (result.changed()) record.modified = true;
  return result;
}

std::string decodeTableFile(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (bytes.substr(0, 3) == bom) return std::string(bytes.substr(3));
  if (validUtf8(bytes)) return std::string(bytes);
  return decodeCp932(bytes);
}

bool gridHoldsData(const MeasurementRecord& record) {
  if (lastRowHoldingData(record) >= 0) return true;
  for (int c = 0; c < kTimeColumns; ++c)
    if (record.waterLevels[c] != noWaterLevel && record.waterLevels[c] != 0.0f) return true;
  return false;
}

namespace {

// Applies the lines of a table in the layout, one at a time, to the record's grid, which it
// empties first. It keeps nothing of a line once taken, and names at most kBadLinesListed bad
// lines and bad cells (it counts them all), so a reader can feed it a file of any length line
// by line.
class TableApplier {
 public:
  explicit TableApplier(MeasurementRecord& record) : record_(record) {
    read_.opened = true;
    for (auto& row : record.depths) row = 0.0f;
    for (auto& row : record.resistivity)
      for (int c = 0; c < kTimeColumns; ++c) row[c] = 0.0f;
    for (int c = 0; c < kTimeColumns; ++c) record.waterLevels[c] = noWaterLevel;
  }

  // One line of the table, starting on lineNumber: its first cells (those past the last time
  // column are not looked at) and whether it is not of the layout for a reason its cells no
  // longer show (a cell past the time columns holding something, a cell too long to keep).
  void line(const TableRow& line, bool notOfLayout, int lineNumber) {
    if (!notOfLayout && emptyLine(line)) return;
    const std::string first = line.empty() ? std::string() : trimmed(line[0]);
    // The grid row number a line names (or would fill), for naming the line; 0 when none.
    const auto gridNoOf = [&] {
      if (first.empty()) return nextRow_ + 1;
      const auto n = readTypedNumber(first);
      return n && *n == std::floor(*n) && *n >= 1.0f && *n < 100000.0f ? static_cast<int>(*n) : 0;
    };
    if (notOfLayout) {
      badLine({lineNumber, first == kTableNumberCaption || first == kTableLevelCaption ? 0 : gridNoOf()});
      return;
    }
    if (first == kTableNumberCaption) {
      for (int c = 0; c < kTimeColumns; ++c) {
        const std::size_t k = 2 + static_cast<std::size_t>(c);
        record_.timeLabels[c] = k < line.size() ? trimmed(line[k]) : std::string();
      }
      ++read_.takenLines;
      return;
    }
    if (first == kTableLevelCaption) {
      std::array<float, kTimeColumns> levels{};
      std::vector<std::size_t> bad;
      readNumberCellsKeeping(line, 2, noWaterLevel, levels, bad);
      for (const std::size_t k : bad) badCell({lineNumber, {0, static_cast<int>(k), true}});
      for (int c = 0; c < kTimeColumns; ++c) record_.waterLevels[c] = levels[c];
      ++read_.takenLines;
      return;
    }
    int row = nextRow_;
    if (!first.empty()) {
      const auto n = readTypedNumber(first);
      if (!n || *n != std::floor(*n) || *n < 1.0f || *n > static_cast<float>(kRowCount)) {
        badLine({lineNumber, gridNoOf()});
        return;
      }
      row = static_cast<int>(*n) - 1;
    }
    if (row > kMaxRow) {
      badLine({lineNumber, 0});
      return;
    }
    std::array<float, 1 + kTimeColumns> values{};  // the depth, then the ten time columns
    std::vector<std::size_t> bad;
    if (readNumberCellsKeeping(line, 1, 0.0f, values, bad) == 0) {
      badLine({lineNumber, row + 1});
      return;
    }
    for (const std::size_t k : bad) badCell({lineNumber, {row, static_cast<int>(k) - 1, false}});
    record_.depths[row] = values[0];
    for (int c = 0; c < kTimeColumns; ++c) record_.resistivity[row][c] = values[1 + static_cast<std::size_t>(c)];
    nextRow_ = row + 1;
    ++read_.takenLines;
  }

  TableRead finish() {
    record_.recountRows();
    record_.modified = true;
    return read_;
  }

 private:
  void badLine(const BadTableLine& l) {
    ++read_.badLineCount;
    if (read_.badLines.size() < kBadLinesListed) read_.badLines.push_back(l);
  }
  void badCell(const BadTableCell& c) {
    ++read_.badCellCount;
    if (read_.badCells.size() < kBadLinesListed) read_.badCells.push_back(c);
  }

  MeasurementRecord& record_;
  TableRead read_;
  int nextRow_ = 0;
};

constexpr std::size_t kLayoutCells = 2 + kTimeColumns;

// Splits delimited bytes as parseDelimitedText does, fed a block at a time, and hands each
// line to a TableApplier. Of a line it keeps only the cells of the layout, each without its
// surrounding blanks and at most kMaxLineBytes long; of the cells past them only whether one
// holds anything. So it holds one line of the layout, whatever the length of the file or of
// its lines.
class TableStream {
 public:
  TableStream(TableApplier& applier, char separator, bool utf8)
      : applier_(applier), separator_(separator), utf8_(utf8) {}

  void feed(std::string_view bytes) {
    for (const char c : bytes) take(c);
  }

  void finish() {
    if (quoteInQuoted_) {
      quoteInQuoted_ = false;
      quoted_ = false;
    }
    if (inRow_) endRow();
  }

 private:
  void take(char c) {
    if (afterCr_) {
      afterCr_ = false;
      if (c == '\n') return;
    }
    if (!inRow_) {
      inRow_ = true;
      rowLine_ = line_;
    }
    if (quoteInQuoted_) {
      // A quote inside a quoted cell: doubled it stands for itself, else it closed the quotes.
      quoteInQuoted_ = false;
      if (c == '"') {
        crInQuoted_ = false;
        append(c);
        return;
      }
      quoted_ = false;
    }
    if (quoted_) {
      if (c == '"') {
        quoteInQuoted_ = true;
        return;
      }
      // CR LF, a lone CR and a lone LF each count one line.
      if (c == '\r' || (c == '\n' && !crInQuoted_)) ++line_;
      crInQuoted_ = c == '\r';
      append(c);
      return;
    }
    if (c == '"' && !cellStarted_) {
      quoted_ = true;
      cellStarted_ = true;
      crInQuoted_ = false;
    } else if (c == separator_) {
      endCell();
    } else if (c == '\r' || c == '\n') {
      afterCr_ = c == '\r';
      endRow();
      ++line_;
    } else {
      append(c);
    }
  }

  void append(char c) {
    cellStarted_ = true;
    if (c == ' ' || c == '\t') {
      // Blanks count only between other characters of the cell.
      if (!cell_.empty() && cell_.size() + blanks_.size() < kMaxLineBytes) blanks_ += c;
      return;
    }
    if (cells_.size() >= kLayoutCells) {
      extraFilled_ = true;
      return;
    }
    if (cell_.size() + blanks_.size() + 1 > kMaxLineBytes) {
      overlong_ = true;
      return;
    }
    cell_ += blanks_;
    blanks_.clear();
    cell_ += c;
  }

  void endCell() {
    if (cells_.size() < kLayoutCells) cells_.push_back(utf8_ ? cell_ : decodeCp932(cell_));
    cell_.clear();
    blanks_.clear();
    cellStarted_ = false;
  }

  void endRow() {
    endCell();
    applier_.line(cells_, extraFilled_ || overlong_, rowLine_);
    cells_.clear();
    extraFilled_ = overlong_ = false;
    inRow_ = false;
  }

  TableApplier& applier_;
  const char separator_;
  const bool utf8_;
  TableRow cells_;
  std::string cell_;         // raw bytes of the cell being read, without its leading blanks
  std::string blanks_;       // blanks read after the cell's last other character
  bool cellStarted_ = false, quoted_ = false, quoteInQuoted_ = false, crInQuoted_ = false;
  bool afterCr_ = false, inRow_ = false, extraFilled_ = false, overlong_ = false;
  int line_ = 1;
  int rowLine_ = 1;
};

// Reads a table from blocks of bytes that `blocks` passes on, twice: once to choose the
// encoding (UTF-8 when every byte is, else code page 932) and the separator (the tab when the
// first line holds one, else the comma), then to read the lines.
TableRead readTableBlocks(const std::function<bool(const std::function<bool(std::string_view)>&)>& blocks,
                          MeasurementRecord& record) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  Utf8Check check;
  std::string head;  // the first bytes, for the byte-order mark
  bool firstLineEnded = false;
  char separator = ',';
  if (!blocks([&](std::string_view b) {
        if (head.size() < bom.size()) head.append(b.substr(0, bom.size() - head.size()));
        check.feed(b);
        for (std::size_t i = 0; i < b.size() && !firstLineEnded; ++i) {
          if (b[i] == '\r' || b[i] == '\n') firstLineEnded = true;
          else if (b[i] == '\t') separator = '\t';
        }
        return true;
      }))
    return {};
  const bool withBom = head == bom;
  TableApplier applier(record);
  TableStream stream(applier, separator, withBom || check.valid());
  std::size_t skip = withBom ? bom.size() : 0;
  if (!blocks([&](std::string_view b) {
        const std::size_t n = std::min(skip, b.size());
        skip -= n;
        stream.feed(b.substr(n));
        return true;
      }))
    return {};
  stream.finish();
  return applier.finish();
}

}  // namespace

TableRead applyTable(MeasurementRecord& record, const Table& table, const std::vector<int>& lineNumbers) {
  TableApplier applier(record);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TableRow& line = table[i];
    // Cells past the last time column must be empty: otherwise the line is not of the layout.
    bool extra = false;
    for (std::size_t k = kLayoutCells; k < line.size(); ++k)
      if (!trimmed(line[k]).empty()) extra = true;
    applier.line(line, extra, i < lineNumbers.size() ? lineNumbers[i] : static_cast<int>(i) + 1);
  }
  return applier.finish();
}

TableRead readTableBytes(std::string_view bytes, MeasurementRecord& record) {
  return readTableBlocks([&](const std::function<bool(std::string_view)>& take) { return take(bytes); }, record);
}

TableRead readCsvFile(const std::string& path, MeasurementRecord& record) {
  // The file is read into a copy, so a file that cannot be read leaves the record untouched.
  MeasurementRecord into = record;
  const TableRead read = readTableBlocks(
      [&](const std::function<bool(std::string_view)>& take) { return readFileChunks(path, take); }, into);
  if (read.opened) record = std::move(into);
  return read;
}

CsvWrite writeCsvFile(const std::string& path, const MeasurementRecord& record) {
  CsvWrite w;
  std::string text;
  for (const TableRow& row : gridTable(record)) {
    text += csvLine(row);
    text += "\r\n";
  }
  w.write = writeFileAtomically(path, encodeCp932(text, &w.lossless));
  return w;
}

}  // namespace kelvora
