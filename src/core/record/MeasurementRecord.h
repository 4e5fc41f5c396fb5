#pragma once
// The one document of the program: survey header, depth × time grid of resistivities,
// the chart format with its ten column styles, and the stratum layer table.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvora {

inline constexpr int kRowCount = 801;         // depth rows 0..800
inline constexpr int kMaxRow = 800;
inline constexpr int kTimeColumns = 10;       // time columns 0..9
inline constexpr int kGridColumns = 11;       // plus column 10, the column clipboard
inline constexpr int kLayerSlots = 21;        // layers 0..19 and a spare
inline constexpr int kLayerCount = 20;
inline constexpr int kViewportRows = 15;      // rows the grid editor shows at once
inline constexpr float noWaterLevel = 999.0f; // a water level not measured

// Drawing style of one time column.
struct ColumnStyle {
  std::int16_t lineStyle = 0;    // 0 solid, 1 dashed, 2 dotted
  std::int16_t colorIndex = 0;   // palette index 0..14 (clamp on use)
  std::int16_t lineWidth = 2;    // device pixels
  std::string marker = "なし";   // marker symbol, "なし" for none
  float markerSize = 6.0f;       // points
  std::int16_t drawn = 1;        // 1 drawn on the chart, 0 not

  bool operator==(const ColumnStyle&) const = default;
};

// Per-document chart format, stored in the measurement file.
struct ChartFormat {
  std::int16_t plotKind = 0;        // 0 change, 1 measured value, 2 recovery rate (clamp on use)
  std::int16_t plotMax = 0;         // value-axis maximum; 0 automatic
  std::array<float, 3> depthRange{0.0f, 0.0f, 0.0f};  // [0] 0 all / 1 part; [1] from, [2] to (m)
  std::array<std::int16_t, 3> depthTicks{10, 1, 5};   // main grid, auxiliary grid, labelled tick (m)
  std::int16_t legendPosition = 3;  // 0 upper left, 1 upper right, 2 lower left, 3 lower right
  std::int16_t leftMargin = 35;     // mm
  std::int16_t bottomMargin = 30;   // mm
  std::array<ColumnStyle, kTimeColumns> columnStyles{};
  std::int16_t logScale = 0;        // 1 logarithmic value axis, 0 linear
  std::string resistivityUnit = "kΩ･cm";
  float conversionFactor = 10.0f;   // from the record's unit to Ω·m

  bool operator==(const ChartFormat&) const = default;
};

// One layer of the stratum column: lower-boundary depth (m) and name.
struct StratumLayer {
  float depth = 0.0f;
  std::string name;
};

// The scale denominator a scale text stands for: the leading number of the text from its
// third character on ("1/200" gives 200, "1/250" 250); 0 when there is none. Full-width
// digits, point and slash read as their half-width forms ("１／２５０" gives 250).
float scaleDenominatorOf(std::string_view scaleText);

struct MeasurementRecord {
  // Header
  std::string surveyName;
  std::string boringNo;
  float boringDepth = 0.0f;
  float collarElevation = 0.0f;
  std::string scaleText = "1/200";
  float scaleDenominator = 200.0f;
  std::string testDate;
  std::string tester;
  std::string chartName;   // may hold line breaks
  std::string notes;       // may hold line breaks
  std::string stratumFilePath;

  // Grid. A value of 0 is an empty cell; a water level of 999 is not measured.
  std::array<float, kRowCount> depths{};
  std::array<std::string, kGridColumns> timeLabels{};
  std::array<float, kGridColumns> waterLevels{};
  std::array<std::array<float, kGridColumns>, kRowCount> resistivity{};
  std::int16_t lastRow = -1;   // last row in use; -1 none
  std::int16_t rowSpan = 14;   // highest row the grid editor scrolls to

  // Layer table (not part of the measurement file; only stratumFilePath is).
  std::array<float, kLayerSlots> layerDepths{};
  std::array<std::string, kLayerSlots> layerNames{};

  ChartFormat format;

  bool modified = false;

  MeasurementRecord();

  // Start-up values: scale 1/200, the default time labels, unit "kΩ･cm", factor 10, linear
  // value axis, and every column style solid, width 2, in the default colours. The settings
  // file and the New reset follow (see startUp in core/AppState.h).
  void applyStartupDefaults();

  // The state after New: header texts except the survey name and scale cleared, grid and
  // layers emptied and the stratum link cleared, water levels 999, chart format defaults, rowSpan 14, modified false.
  void resetForNew(const std::string& startupChartName);

  // Recomputes lastRow and rowSpan: the data ends before the first row whose columns 0..3
  // are all 0; rowSpan is lastRow when that is 15 or more, else 14, and at least the last
  // row that holds a depth or a value (so that the grid still reaches rows after a gap).
  void recountRows();

  // Empties the record before a measurement file is read into it.
  void clearRecordForLoad();

  void setLayer(int slot, const StratumLayer& l) {
    layerDepths[slot] = l.depth;
    layerNames[slot] = l.name;
  }
  void clearLayers();

  // The time columns whose labels are not empty count as in use.
  bool columnInUse(int column) const { return !timeLabels[column].empty(); }
};

// A depth the entry form filled in by itself (the automatic depth step): its row and value.
struct FilledDepth {
  int row = -1;
  float depth = 0.0f;
};

// The rows after lastRow that still hold a depth or a resistivity (as lastRow stands; call
// recountRows first): firstRow is the first row after lastRow (the empty row that ends the
// data), count the rows from there to row 800 that hold any value. count 0 when none does.
// The row directly after the data is not counted when all it holds is the depth the form
// filled in by itself (`filled`, still unchanged): that depth is not the user's data.
struct RowsLeftOut {
  int firstRow = 0;
  int count = 0;
};
RowsLeftOut rowsLeftOut(const MeasurementRecord& record, const FilledDepth& filled = {});

}  // namespace kelvora
