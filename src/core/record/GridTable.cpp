#include "core/record/GridTable.h"

#include <algorithm>
#include <array>
#include <cmath>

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

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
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

TableRead applyTable(MeasurementRecord& record, const Table& table, const std::vector<int>& lineNumbers) {
  TableRead read;
  read.opened = true;
  const auto lineOf = [&](std::size_t i) { return i < lineNumbers.size() ? lineNumbers[i] : static_cast<int>(i) + 1; };
  for (auto& row : record.depths) row = 0.0f;
  for (auto& row : record.resistivity)
    for (int c = 0; c < kTimeColumns; ++c) row[c] = 0.0f;
  for (int c = 0; c < kTimeColumns; ++c) record.waterLevels[c] = noWaterLevel;

  int nextRow = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TableRow& line = table[i];
    if (emptyLine(line)) continue;
    const std::string first = trimmed(line[0]);
    // Cells past the last time column must be empty: otherwise the line is not of the layout.
    bool extra = false;
    for (std::size_t k = 2 + kTimeColumns; k < line.size(); ++k)
      if (!trimmed(line[k]).empty()) extra = true;
    // The grid row number a line names (or would fill), for naming the line; 0 when none.
    const auto gridNoOf = [&] {
      if (first.empty()) return nextRow + 1;
      const auto n = readTypedNumber(first);
      return n && *n == std::floor(*n) && *n >= 1.0f && *n < 100000.0f ? static_cast<int>(*n) : 0;
    };
    if (extra) {
      read.badLines.push_back({lineOf(i), first == kTableNumberCaption || first == kTableLevelCaption ? 0 : gridNoOf()});
      continue;
    }
    if (first == kTableNumberCaption) {
      for (int c = 0; c < kTimeColumns; ++c) {
        const std::size_t k = 2 + static_cast<std::size_t>(c);
        record.timeLabels[c] = k < line.size() ? trimmed(line[k]) : std::string();
      }
      ++read.takenLines;
      continue;
    }
    if (first == kTableLevelCaption) {
      std::array<float, kTimeColumns> levels{};
      std::vector<std::size_t> bad;
      readNumberCellsKeeping(line, 2, noWaterLevel, levels, bad);
      for (const std::size_t k : bad) read.badCells.push_back({lineOf(i), {0, static_cast<int>(k), true}});
      for (int c = 0; c < kTimeColumns; ++c) record.waterLevels[c] = levels[c];
      ++read.takenLines;
      continue;
    }
    int row = nextRow;
    if (!first.empty()) {
      const auto n = readTypedNumber(first);
      if (!n || *n != std::floor(*n) || *n < 1.0f || *n > static_cast<float>(kRowCount)) {
        read.badLines.push_back({lineOf(i), gridNoOf()});
        continue;
      }
      row = static_cast<int>(*n) - 1;
    }
    if (row > kMaxRow) {
      read.badLines.push_back({lineOf(i), 0});
      continue;
    }
    std::array<float, 1 + kTimeColumns> values{};  // the depth, then the ten time columns
    std::vector<std::size_t> bad;
    if (readNumberCellsKeeping(line, 1, 0.0f, values, bad) == 0) {
      read.badLines.push_back({lineOf(i), row + 1});
      continue;
    }
    for (const std::size_t k : bad) read.badCells.push_back({lineOf(i), {row, static_cast<int>(k) - 1, false}});
    record.depths[row] = values[0];
    for (int c = 0; c < kTimeColumns; ++c) record.resistivity[row][c] = values[1 + static_cast<std::size_t>(c)];
    nextRow = row + 1;
    ++read.takenLines;
  }
  record.recountRows();
  record.modified = true;
  return read;
}

bool readTableFile(const std::string& path, Table& table, std::vector<int>& lineNumbers) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return false;
  table = parseDelimitedText(decodeTableFile(bytes), &lineNumbers);
  return true;
}

TableRead readCsvFile(const std::string& path, MeasurementRecord& record) {
  Table table;
  std::vector<int> lines;
  if (!readTableFile(path, table, lines)) return {};
  return applyTable(record, table, lines);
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
