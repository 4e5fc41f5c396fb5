#include "core/record/MeasurementRecord.h"

#include <algorithm>

#include "core/record/FixedTables.h"
#include "core/record/PendingOptions.h"
#include "core/text/NumberText.h"

namespace kelvora {

float scaleDenominatorOf(std::string_view typedScale) {
  // A scale typed with a Japanese input method ("１／２５０") reads as its half-width form.
  const std::string half = halfWidthNumberText(typedScale);
  const std::string_view scaleText = half;
  // Skip two characters, not two bytes: a full-width "１/" is two characters too.
  std::size_t i = 0;
  for (int skipped = 0; skipped < 2 && i < scaleText.size(); ++skipped) {
    ++i;
    while (i < scaleText.size() && (static_cast<unsigned char>(scaleText[i]) & 0xC0) == 0x80) ++i;
  }
  return static_cast<float>(leadingNumber(scaleText.substr(i)));
}

MeasurementRecord::MeasurementRecord() {
  waterLevels.fill(noWaterLevel);
  for (int c = 0; c < kTimeColumns; ++c) format.columnStyles[c].colorIndex = kDefaultColumnColors[c];
  format.columnStyles[1].drawn = 0;
}

void MeasurementRecord::applyStartupDefaults() {
  scaleDenominator = 200.0f;
  scaleText = "1/200";
  for (int c = 0; c < kTimeColumns; ++c) timeLabels[c] = std::string(kDefaultTimeLabels[c]);
  timeLabels[10].clear();
  format.resistivityUnit = factoryOptions().resistivityUnit;
  format.conversionFactor = factoryOptions().conversionFactor;
  for (int c = 0; c < kTimeColumns; ++c) {
    ColumnStyle& s = format.columnStyles[c];
    s.lineStyle = 0;
    s.lineWidth = 2;
    s.colorIndex = kDefaultColumnColors[c];
  }
  format.logScale = 0;
}

void MeasurementRecord::resetForNew(const std::string& startupChartName) {
  boringNo.clear();
  testDate.clear();
  tester.clear();
  notes.clear();
  boringDepth = 0.0f;
  collarElevation = 0.0f;
  chartName = startupChartName;
  format.leftMargin = 35;
  format.bottomMargin = 30;
  depths.fill(0.0f);
  for (auto& row : resistivity) row.fill(0.0f);
  // The layer table is emptied: a link kept to the previous survey's stratum file would draw
  // its strata again once the new survey is saved and reopened.
  clearLayers();
  stratumFilePath.clear();
  waterLevels.fill(noWaterLevel);
  format.plotKind = 0;
  format.plotMax = 0;
  format.depthRange = {0.0f, 0.0f, 0.0f};
  format.depthTicks = {10, 1, 5};
  format.legendPosition = 3;
  for (int c = 0; c < kTimeColumns; ++c) {
    ColumnStyle& s = format.columnStyles[c];
    s.marker = "なし";
    s.markerSize = 6.0f;
    s.drawn = c == 1 ? 0 : 1;
  }
  lastRow = -1;
  rowSpan = 14;
  modified = false;
}

void MeasurementRecord::recountRows() {
  int r = 0;
  for (; r <= kMaxRow; ++r) {
    const auto& v = resistivity[r];
    if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f) break;
  }
  lastRow = static_cast<std::int16_t>(r - 1);
  rowSpan = lastRow >= 15 ? lastRow : 14;
  // The grid reaches every row that still holds a depth or a value, also after an empty row:
  // a row out of reach could be neither edited nor moved by the row commands.
  for (int held = kMaxRow; held > rowSpan; --held) {
    const auto& v = resistivity[held];
    if (depths[held] != 0.0f || std::any_of(v.begin(), v.begin() + kTimeColumns, [](float x) { return x != 0.0f; })) {
      rowSpan = static_cast<std::int16_t>(held);
      break;
    }
  }
}

RowsLeftOut rowsLeftOut(const MeasurementRecord& record, const FilledDepth& filled) {
  RowsLeftOut out;
  out.firstRow = record.lastRow + 1;
  for (int r = out.firstRow; r <= kMaxRow; ++r) {
    bool value = false;
    for (int c = 0; c < kTimeColumns && !value; ++c) value = record.resistivity[r][c] != 0.0f;
    const bool depth = record.depths[r] != 0.0f &&
                       !(r == out.firstRow && r == filled.row && record.depths[r] == filled.depth);
    if (value || depth) ++out.count;
  }
  return out;
}

void MeasurementRecord::clearRecordForLoad() {
  clearLayers();
  for (auto& row : resistivity) row.fill(0.0f);
  waterLevels.fill(0.0f);
  depths.fill(0.0f);
  format.plotKind = 0;
  format.plotMax = 0;
  format.depthRange = {0.0f, 0.0f, boringDepth};
  format.depthTicks = {10, 1, 5};
  format.legendPosition = 3;
  format.columnStyles[1].drawn = 0;
  for (auto& s : format.columnStyles) {
    s.marker = "なし";
    s.markerSize = 6.0f;
  }
}

void MeasurementRecord::clearLayers() {
  layerDepths.fill(0.0f);
  for (auto& n : layerNames) n.clear();
}

}  // namespace kelvora
