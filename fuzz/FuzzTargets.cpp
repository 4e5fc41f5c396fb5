#include "FuzzTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/exchange/ExchangeFields.h"
#include "core/exchange/ExchangeXml.h"
#include "core/draw/PaperText.h"
#include "core/chart/ChartPage.h"
#include "core/draw/RecordingSurface.h"
#include "core/record/GridTable.h"
#include "core/record/MeasurementFile.h"
#include "core/record/SettingsFile.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/Codec.h"
#include "core/text/FileIO.h"

namespace kelvora::fuzz {
namespace {

std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

void measurementFile(const std::uint8_t* data, std::size_t size) {
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  const MeasurementRead r = readMeasurementBytes(bytesOf(data, size), rec, "");
  rec.recountRows();
  require(rec.lastRow >= -1 && rec.lastRow <= kMaxRow);
  if (!r.complete) return;
  const std::string once = measurementFileText(rec).text;
  MeasurementRecord again;
  again.clearRecordForLoad();
  const MeasurementRead r2 = readMeasurementBytes(encodeCp932(once), again, "");
  again.recountRows();
  require(r2.complete);
  require(measurementFileText(again).text == once);
}

namespace {

// The lines the bounded reader gives: those of the whole text split at once, each cut to the
// line bound, as long as no byte failed to decode (a bad pair may swallow a line end).
std::vector<std::string> boundedLines(std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes) {
  LineReader in(LineReader::InMemory{bytes}, maxLineBytes);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < maxLines && in.next(line)) {
    require(line.size() <= 3 * maxLineBytes);  // at most three UTF-8 bytes for each byte kept
    lines.push_back(line);
  }
  bool clean = true;
  const std::vector<std::string> whole = splitLines(decodeCp932(bytes, &clean));
  if (clean && in.clean() && !in.cut()) {
    require(lines.size() == std::min(whole.size(), maxLines));
    for (std::size_t i = 0; i < lines.size(); ++i) require(lines[i] == whole[i]);
  }
  return lines;
}

}  // namespace

void settingsFile(const std::uint8_t* data, std::size_t size) {
  AppSettings settings;
  MeasurementRecord rec;
  // A small line bound, so that short inputs reach the cutting too.
  applySettingsLines(boundedLines(bytesOf(data, size), 101, 64), settings, rec);
  settingsLines(settings, rec, true);
}

void stratumFile(const std::uint8_t* data, std::size_t size) {
  const std::string text = decodeCp932(bytesOf(data, size));
  // By content: a boring exchange document or a boring log; the spare slot is never filled.
  MeasurementRecord boring;
  const StratumRead byContent = readStratumText(text, false, boring);
  if (byContent.tableRead()) require(boring.layerDepths[20] == 0.0f && boring.layerNames[20].empty());
  MeasurementRecord boringFromBytes;
  const StratumRead fromBytes = readStratumBytes(bytesOf(data, size), false, boringFromBytes);
  require(fromBytes.kind == byContent.kind);
  MeasurementRecord clm;
  readStratumText(text, true, clm);
  const std::string once = clmText(clm);
  MeasurementRecord again;
  readStratumText(once, true, again);
  require(clmText(again) == once);
}

void exchangeMemoryFile(const std::uint8_t* data, std::size_t size) {
  MeasurementRecord rec;
  rec.resetForNew("");
  ExchangeFields fields;
  resetExchangeFields(fields, rec);
  applyExchangeMemoryLines(fields, boundedLines(bytesOf(data, size), kExchangeMemoryLineCount + 1, kMaxLineBytes));
  const std::vector<std::string> lines = exchangeMemoryLines(fields);
  require(lines.size() == static_cast<std::size_t>(kExchangeMemoryLineCount));
  ExchangeFields again;
  resetExchangeFields(again, rec);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  applyExchangeMemoryLines(again, splitLines(text));
  require(again == fields);
  for (const auto& line : exchangeXmlLines(rec, fields))
    for (const char c : line) require(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n');
}

void chartPage(const std::uint8_t* data, std::size_t size) {
  MeasurementRecord rec;
  rec.clearRecordForLoad();
  readMeasurementBytes(bytesOf(data, size), rec, "");
  readStratumText(decodeCp932(bytesOf(data, size)), true, rec);
  AppSettings settings;
  settings.flowDirectionAnalysis = 1;
  for (const float pageScale : {1.0f, 0.3f}) {
    RecordingSurface surface;
    ChartPageSetup setup = printerPageSetup(settings, 297.0f);
    setup.pageScale = pageScale;
    drawAnalysisChart(surface, rec, settings, setup);
    for (const SurfaceOp& op : surface.ops()) {
      require(!std::isnan(op.mmX1) && !std::isnan(op.mmY1) && !std::isnan(op.mmX2) && !std::isnan(op.mmY2));
      require(op.text.size() <= kMaxPaperTextBytes);
    }
  }
}

void tableFile(const std::uint8_t* data, std::size_t size) {
  std::vector<int> lineNumbers;
  const Table table = parseDelimitedText(decodeTableFile(bytesOf(data, size)), &lineNumbers);
  require(lineNumbers.size() == table.size());
  MeasurementRecord rec;
  rec.resetForNew("");
  const TableRead whole = applyTable(rec, table, lineNumbers);
  require(rec.lastRow >= -1 && rec.lastRow <= kMaxRow);
  // The file reader, which holds one line at a time, reads what the whole table gives as long
  // as no cell is longer than it keeps.
  MeasurementRecord streamed;
  streamed.resetForNew("");
  const TableRead lines = readTableBytes(bytesOf(data, size), streamed);
  if (size <= kMaxLineBytes) {
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    require(lines.takenLines == whole.takenLines && lines.badLineCount == whole.badLineCount &&
            lines.badLines == whole.badLines && lines.badCellCount == whole.badCellCount &&
            lines.badCells == whole.badCells && streamed.lastRow == rec.lastRow);
    for (int row = 0; row < kRowCount; ++row) {
      require(same(streamed.depths[row], rec.depths[row]));
      for (int c = 0; c < kTimeColumns; ++c) require(same(streamed.resistivity[row][c], rec.resistivity[row][c]));
    }
    for (int c = 0; c < kTimeColumns; ++c)
      require(same(streamed.waterLevels[c], rec.waterLevels[c]) && streamed.timeLabels[c] == rec.timeLabels[c]);
  }
  // The same block pasted at the grid's first box, near its last row and into the water
  // levels stays inside the grid.
  for (const PasteAnchor anchor : {PasteAnchor{false, 0, -1}, PasteAnchor{false, 790, 5}, PasteAnchor{true, 0, 3}}) {
    MeasurementRecord pasted;
    pasted.resetForNew("");
    const PasteResult r = pasteBlock(pasted, anchor, table);
    require(r.taken >= 0 && r.skipped >= 0 && r.leftOut >= 0);
    pasted.recountRows();
    require(pasted.lastRow >= -1 && pasted.lastRow <= kMaxRow);
  }
}

}  // namespace kelvora::fuzz
