// The data drawn inside the chart frame: water-level marks, legend, curves and markers,
// judgement bars and flow-direction arrows.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ChartTestSupport.h"
#include "core/chart/DerivedValues.h"
#include "core/record/FixedTables.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// Rows at the given depths, each with 5 before and 1 immediately after injection, and the
// value `later` in every later column; only the columns listed keep their labels.
void fillRows(MeasurementRecord& r, const std::vector<float>& depths, float later, std::initializer_list<int> columns) {
  // Columns that are not listed lose their labels but still receive values below. With `later` 2
  // the change since injection is 2 - 1 = 1 in every later column, which is the figure the tests
  // derive their positions and levels from.
  for (int k = 0; k < kTimeColumns; ++k)
    if (std::find(columns.begin(), columns.end(), k) == columns.end()) r.timeLabels[k].clear();
  for (std::size_t i = 0; i < depths.size(); ++i) {
    r.depths[i] = depths[i];
    r.resistivity[i][0] = 5;
    r.resistivity[i][1] = 1;
    for (int k = 2; k < kTimeColumns; ++k) r.resistivity[i][k] = later;
  }
}

// Keeps the drawing order, and returns copies. Callers give the result a name before they use
// findSegment on it, since that function returns a pointer into the vector it is handed.
std::vector<PageLine> inColor(const std::vector<PageLine>& lines, Rgb color) {
  std::vector<PageLine> out;
  for (const auto& l : lines)
    if (l.color == color) out.push_back(l);
  return out;
}

// Each case sets one water level, in column 3, and clears the others, so the triangle and the
// three level strokes found near x 25 can belong to that mark alone. Labels are rounded to two
// decimals, 3.456 giving 3.46, and a level above ground is written with a plus sign, -0.5 giving
// +0.50.
TEST(ChartData, WaterLevelMarksAndTheirLabels) {
  struct Case {
    float from, level;
    const char* label;
    bool below;  // the label goes under the mark near the plot bottom
  };
  const Case cases[] = {{-2, -0.5f, "+0.50", false}, {0, 3.456f, "3.46", false}, {0, 19.8f, "19.80", true}};
  for (const auto& c : cases) {
    ChartFixture f(c.from, 20, 100);
    f.record.waterLevels.fill(noWaterLevel);
    f.record.waterLevels[3] = c.level;
    const RecordingSurface s = f.draw();
    const float y = f.depthToY(c.level);
    auto marks = inColor(pageLines(s), paletteColor(f.record.format.columnStyles[3].colorIndex));
    // The mark shares its colour with the column's legend sample, so lines starting to the right
    // of x 30 are dropped. Six must remain: three sides of the triangle and three strokes, each
    // shorter than the one above it.
    marks.erase(std::remove_if(marks.begin(), marks.end(), [](const PageLine& l) { return l.x1 > 30; }), marks.end());
    ASSERT_EQ(marks.size(), 6u) << c.level;
    EXPECT_TRUE(findSegment(marks, 25, y, 24.3f, y + 1));
    EXPECT_TRUE(findSegment(marks, 24.3f, y + 1, 25.7f, y + 1));
    EXPECT_TRUE(findSegment(marks, 25.7f, y + 1, 25, y));
    EXPECT_TRUE(findSegment(marks, 23.5f, y, 26.5f, y));
    EXPECT_TRUE(findSegment(marks, 24.1f, y - 0.7f, 25.9f, y - 0.7f));
    EXPECT_TRUE(findSegment(marks, 24.7f, y - 1.4f, 25.3f, y - 1.4f));
    const auto label = textsEqual(s, c.label);
    ASSERT_EQ(label.size(), 1u) << c.label;
    // At 1/100 the level 19.8 m stands 200 - 198 = 2 mm above the plot bottom. Its label starts at
    // y - 2 = 0 instead of y + 4 = 6, while the label for 3.456 m, at y 165.44, starts above the
    // mark.
    EXPECT_NEAR(label[0].top, c.below ? y - 2 : y + 4, 1e-3);
    EXPECT_NEAR(label[0].left + widthAt(c.label, 8) / 2, 25, 1e-3);
    EXPECT_EQ(label[0].color, kBlack);
  }
  // A level outside the plotted depths leaves no mark.
  ChartFixture f(5, 20, 100);
  // Level 3 m lies above the start of the plot at 5 m, so even its label must be absent.
  f.record.waterLevels.fill(noWaterLevel);
  f.record.waterLevels[0] = 3;
  EXPECT_TRUE(textsEqual(f.draw(), "3.00").empty());
}

// The top positions start 2.5 mm under the plot top, at 197.5. The bottom ones grow upwards: three
// class rows of 4 mm put the first row at 14.5 with no columns, and each drawn column adds 4 mm,
// so 8 columns give 14.5 + 32 = 46.5 and 9 give 50.5.
TEST(ChartData, LegendAnchorsByPositionAndColumnCount) {
  struct Case {
    std::int16_t position;
    int drawnColumns;
    float lx, ly;
  };
  // Plot 200 mm high.
  const Case cases[] = {{0, 9, 40, 197.5f}, {1, 9, 107.5f, 197.5f}, {2, 9, 40, 50.5f}, {3, 8, 107.5f, 46.5f}, {3, 0, 107.5f, 14.5f}};
  for (const auto& c : cases) {
    ChartFixture f(0, 20, 100);
    f.record.format.legendPosition = c.position;
    for (int k = 0; k < kTimeColumns; ++k) f.record.format.columnStyles[k].drawn = k < c.drawnColumns ? 1 : 0;
    f.record.format.columnStyles[0].marker = "○";
    const RecordingSurface s = f.draw();
    const auto texts = pageTexts(s);
    for (int j = 0; j < c.drawnColumns; ++j) {
      const float row = c.ly - 4.0f * static_cast<float>(j);
      const auto label = textsEqual(s, f.record.timeLabels[j]);
      ASSERT_FALSE(label.empty());
      // The same time label may stand elsewhere on the page, so it is enough that one of the
      // matches sits in the legend row.
      EXPECT_TRUE(std::any_of(label.begin(), label.end(), [&](const PageText& t) { return near(t.left, c.lx) && near(t.top, row); }))
          << "position " << c.position << " column " << j;
      const auto lines = pageLines(s);  // findSegment points into it
      const auto sample = findSegment(lines, c.lx + 15, row - 2, c.lx + 25, row - 2);
      ASSERT_NE(sample, nullptr);
      EXPECT_EQ(sample->color, paletteColor(f.record.format.columnStyles[j].colorIndex));
    }
    if (c.drawnColumns > 0) {
      // The marker is centred on the sample line, which runs from lx + 15 to lx + 25 at 2 mm under
      // the row top. That puts its middle at lx + 20 and row - 2.
      const auto marker = textsEqual(s, "○");
      ASSERT_EQ(marker.size(), 1u);
      EXPECT_NEAR(marker[0].left + widthAt("○", 6) / 2, c.lx + 20, 1e-3);
      EXPECT_NEAR(marker[0].top - heightAt(6) / 2, c.ly - 2, 1e-3);
    }
    const auto boxes = pageLines(s, SurfaceOp::Kind::FilledBox);
    for (int cls = 1; cls <= 3; ++cls) {
      // The class rows follow the drawn columns without a gap. With 9 columns at position 0 the
      // first class stands at 197.5 - 36 = 161.5. Class names are indexed from 1 here, but the
      // colours from 0, hence cls - 1 below.
      const float row = c.ly - 4.0f * static_cast<float>(c.drawnColumns + cls - 1);
      const auto name = textsEqual(s, std::string(kFlowClassNames[static_cast<std::size_t>(cls)]));
      ASSERT_EQ(name.size(), 1u);
      EXPECT_NEAR(name[0].left, c.lx, 1e-3);
      EXPECT_NEAR(name[0].top, row, 1e-3);
      const auto box = findSegment(boxes, c.lx + 17.5f, row, c.lx + 22.5f, row - 3);
      ASSERT_NE(box, nullptr) << cls;
      EXPECT_EQ(box->color, f.settings.judgementColors[static_cast<std::size_t>(cls - 1)]);
    }
  }
}

TEST(ChartData, ClassBoxesAreEmptyWithoutTheJudgement) {
  for (int variant = 0; variant < 2; ++variant) {
    ChartFixture f(0, 20, 100);
    // Either condition alone switches the judgement off: a plot of measured values, or automatic
    // judging turned off. The legend then still shows its three class boxes, as black outlines
    // with no fill.
    if (variant == 0) f.record.format.plotKind = kPlotMeasured;
    else f.settings.autoJudge = 0;
    const RecordingSurface s = f.draw();
    EXPECT_TRUE(pageLines(s, SurfaceOp::Kind::FilledBox).empty());
    const auto outlines = pageLines(s, SurfaceOp::Kind::Box);
    ASSERT_EQ(outlines.size(), 3u);
    for (const auto& b : outlines) EXPECT_EQ(b.color, kBlack);
  }
}

TEST(ChartData, CurvesBreakAtRowsWithoutTheValueImmediatelyAfterInjection) {
  ChartFixture f(0, 20, 100);
  // Five rows one metre apart, with the middle one spoiled next, leave two pairs of neighbours.
  // The curve must be drawn as 10 to 11 m and 13 to 14 m, with no line bridging 11 to 13 m.
  fillRows(f.record, {10, 11, 12, 13, 14}, 2, {0, 1, 2});
  f.record.resistivity[2][1] = 0;  // row 2 has no value immediately after injection
  for (auto& style : f.record.format.columnStyles) style.drawn = 0;
  ColumnStyle& style = f.record.format.columnStyles[2];
  style.drawn = 1;
  style.colorIndex = 12;
  style.lineWidth = 3;
  style.lineStyle = 1;
  style.marker = "●";
  style.markerSize = 8;
  const RecordingSurface s = f.draw();
  // Change 2 - 1 = 1 on an axis to 5 (the value before injection): x 55.
  auto curve = inColor(pageLines(s), paletteColor(12));
  // The value axis runs from x 35 to 135, so a change of 1 out of 5 lies at 35 + 100 / 5 = 55.
  // Lines starting beyond x 100 are not part of the curve and would upset the count of two.
  curve.erase(std::remove_if(curve.begin(), curve.end(), [](const PageLine& l) { return l.x1 > 100; }), curve.end());
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_TRUE(findSegment(curve, 55, f.depthToY(10), 55, f.depthToY(11)));
  EXPECT_TRUE(findSegment(curve, 55, f.depthToY(13), 55, f.depthToY(14)));
  EXPECT_EQ(curve[0].widthPx, 3);
  EXPECT_EQ(curve[0].style, 1);
  std::vector<float> markerDepths;
  for (const auto& t : textsEqual(s, "●"))
    if (t.left < 100) markerDepths.push_back(t.top - heightAt(8) / 2);
  // Four of the five rows get a marker. The row without a value after injection loses its marker
  // as well as both of its line segments.
  ASSERT_EQ(markerDepths.size(), 4u);
  for (float d : {10.0f, 11.0f, 13.0f, 14.0f})
    EXPECT_TRUE(std::any_of(markerDepths.begin(), markerDepths.end(), [&](float y) { return near(y, f.depthToY(d)); })) << d;
}

TEST(ChartData, CurvesAndMarkersStayInsideThePlottedDepths) {
  ChartFixture f(11, 13, 100);  // rows 10..14 m, plot 20 mm high
  // The plot covers 11 to 13 m, so y runs from 20 down to 0. The row at 10 m would fall at y 30
  // and the one at 14 m at y -10, which gives the curve something to overshoot at both ends.
  fillRows(f.record, {10, 11, 12, 13, 14}, 2, {0, 1, 2});
  for (auto& style : f.record.format.columnStyles) style.drawn = 0;
  f.record.format.columnStyles[2].drawn = 1;
  f.record.format.columnStyles[2].colorIndex = 12;
  f.record.format.columnStyles[2].marker = "●";
  f.record.format.legendPosition = 0;
  const RecordingSurface s = f.draw();
  for (const auto& l : inColor(pageLines(s), paletteColor(12))) {
    if (l.x1 > 100) continue;  // the legend sample
    EXPECT_GE(std::min(l.y1, l.y2), -1e-3f);
    EXPECT_LE(std::max(l.y1, l.y2), 20 + 1e-3f);
  }
  int markers = 0;
  // Legend position 0 starts at x 40 and centres its marker on x 60, so matching x 55 counts the
  // curve's own markers. Three are expected, for the rows at 11, 12 and 13 m, those on the two
  // edges included.
  for (const auto& t : textsEqual(s, "●")) markers += near(t.left + widthAt("●", 6) / 2, 55) ? 1 : 0;
  EXPECT_EQ(markers, 3);
}

struct BarCase {
  const char* name;
  std::vector<float> depths;       // rows 0..; rows with a depth of 0 after the first stop the data
  std::vector<int> unmeasured;     // rows without the value immediately after injection
  std::vector<std::pair<float, float>> bars;  // expected spans (top, bottom) in metres
};

// A bar reaches halfway to a measured neighbour and stops at the row's own depth where the
// neighbour above is unmeasured. With 10, 11 and 12 m measured, the middle bar runs from 10.5 to
// 11.5 m. A last row with nothing measured above it would have no height, so it extends down by
// half the spacing, or by 0.25 m when it is the sole row.
TEST(ChartData, JudgementBarsJoinAcrossMeasuredRows) {
  const BarCase cases[] = {
      {"three measured rows between unmeasured ones", {9, 10, 11, 12, 13}, {0, 4}, {{10, 10.5f}, {10.5f, 11.5f}, {11.5f, 12}}},
      {"the last row with a measured row above ends at its depth", {10, 11}, {}, {{10, 10.5f}, {10.5f, 11}}},
      {"a single row reaches 0.25 m down", {10}, {}, {{10, 10.25f}}},
      {"the last row without a measured row above reaches half the spacing", {10, 11}, {0}, {{11, 11.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f(0, 20, 100);
    fillRows(f.record, c.depths, 2, {0, 1, 6});  // change 1 at 60 minutes: level 2
    for (int i : c.unmeasured) {
      f.record.resistivity[static_cast<std::size_t>(i)][1] = 0;
      f.record.resistivity[static_cast<std::size_t>(i)][6] = 0;
    }
    const RecordingSurface s = f.draw();
    std::vector<PageLine> bars;
    // The legend's class boxes are filled too but end left of x 140, so this keeps the judgement
    // columns. The 60-minute bar is 4 mm wide and stands between the dividers at 145 and 150.
    for (const auto& b : pageLines(s, SurfaceOp::Kind::FilledBox))
      if (b.x1 > 140) bars.push_back(b);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (const auto& [top, bottom] : c.bars) {
      const PageLine* b = findSegment(bars, 145.5f, f.depthToY(top), 149.5f, f.depthToY(bottom));
      ASSERT_NE(b, nullptr) << top << "-" << bottom;
      EXPECT_EQ(b->color, f.settings.judgementColors[1]);
    }
  }
}

TEST(ChartData, NoBarsOrArrowsWithoutTheJudgement) {
  for (int variant = 0; variant < 3; ++variant) {
    ChartFixture f(0, 20, 100);
    fillRows(f.record, {9, 10, 11, 12, 13}, 2, {0, 1, 6});
    // Direction analysis is switched on in every variant, so missing arrows can be put down to the
    // plot kind or to automatic judging being off.
    f.settings.flowDirectionAnalysis = 1;
    if (variant == 0) f.record.format.plotKind = kPlotMeasured;
    if (variant == 1) f.record.format.plotKind = kPlotRecovery;
    if (variant == 2) f.settings.autoJudge = 0;
    const RecordingSurface s = f.draw();
    for (const auto& b : pageLines(s, SurfaceOp::Kind::FilledBox)) EXPECT_LT(b.x1, 140) << variant;
    for (const char* arrow : {"↑", "↓", "→", "←"}) EXPECT_TRUE(textsEqual(s, arrow).empty()) << variant;
  }
}

TEST(ChartData, ArrowsMarkRowsWithLatentHitsAndADirection) {
  MeasurementRecord record;
  AppSettings settings;
  record.applyStartupDefaults();
  record.clearRecordForLoad();
  ASSERT_EQ(readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", record).stop, ReadStop::None);
  record.recountRows();
  settings.flowDirectionAnalysis = 1;
  RecordingSurface s;
  drawAnalysisChart(s, record, settings, {});

  // The expected rows come from the same computation passes that are called here directly, in this
  // order: the judgement pass works on the values derived first. The test therefore checks the
  // placing of the arrows and not the judgement itself.
  DerivedValues v = computeDerivedValues(record, settings, kPlotChange);
  runJudgementPass(v, record, settings);
  const float plotHeight = (record.format.depthRange[2] - record.format.depthRange[1]) * 1000 / record.scaleDenominator;
  std::set<int> expected;
  for (int i = 0; i <= record.lastRow; ++i)
    if (v.latentCount[i] > 0 && v.flowDirection[i] != 0) expected.insert(i);
  // Without a row that should have an arrow, the final comparison of two empty sets would pass and
  // prove nothing.
  ASSERT_FALSE(expected.empty());
  const char* symbols[] = {"", "↑", "↓", "→", "←"};
  std::set<int> found;
  for (int i = 0; i <= record.lastRow; ++i) {
    const float y = plotHeight - (record.depths[i] - record.format.depthRange[1]) * 1000 / record.scaleDenominator;
    // The symbols are indexed by direction, 1 to 4, and the clamp keeps an unexpected value inside
    // the array. An arrow counts for a row when it is centred on x 136 at the height of that row's
    // depth.
    for (const auto& t : textsEqual(s, symbols[std::clamp(v.flowDirection[i], 0, 4)])) {
      if (near(t.left + widthAt(t.text, 8) / 2, 136) && near(t.top - heightAt(8) / 2, y)) found.insert(i);
    }
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

using namespace kelvora::testing;

struct LevelCase {
  const char* name;
  float before, after;                    // columns 0 and 1 of every row
  std::vector<std::pair<int, float>> later;  // time column and its value
  std::vector<std::pair<int, int>> bars;  // sub-column and level of the middle row's bars
};

// The first case rises from 1 to 2.5 at 30 minutes, a change of 1.5, and gets level 3; 1.3 at 60
// minutes is a change of 0.3 and gets level 1. In the recovery case the change is a mere 0.06, but
// that is 60% of the 0.1 lost at injection, and it gets level 3.
TEST(ChartData, BarsTakeTheColourOfTheirLevelInTheSubColumnOfTheirMinute) {
  const LevelCase cases[] = {
      {"determined at 30, latent at 60", 5, 1, {{5, 2.5f}, {6, 1.3f}}, {{0, 3}, {1, 1}}},
      {"recovered at 60 with a small change", 1, 0.9f, {{6, 0.96f}}, {{1, 3}}},
      {"semi-determined at 120 by the change itself", 5, 1, {{8, 2.0f}}, {{2, 2}}},
      {"latent at 240", 5, 1, {{9, 1.6f}}, {{3, 1}}},
      {"nothing below the thresholds", 5, 1, {{5, 1.05f}, {9, 1.2f}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f(0, 20, 100);
    f.settings.flowDirectionAnalysis = 1;
    for (int i = 0; i < 3; ++i) {
      f.record.depths[i] = 10.0f + static_cast<float>(i);
      // Time columns without a value of their own in the case repeat the value after injection, so
      // their change is 0 and they must not produce a bar.
      f.record.resistivity[i] = {c.before, c.after, c.after, c.after, c.after, c.after, c.after, c.after, c.after, c.after, 0};
      for (const auto& [k, v] : c.later) f.record.resistivity[i][static_cast<std::size_t>(k)] = v;
    }
    const RecordingSurface s = f.draw();
    std::vector<PageLine> bars;
    for (const auto& b : pageLines(s, SurfaceOp::Kind::FilledBox))
      if (b.x1 > 140 && near(std::max(b.y1, b.y2), f.depthToY(10.5f)) && near(std::min(b.y1, b.y2), f.depthToY(11.5f)))
        bars.push_back(b);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (const auto& [sub, level] : c.bars) {
      // Sub-columns are 5 mm apart and a bar leaves 0.5 mm free on each side: sub-column 0 spans
      // 140.5 to 144.5 and sub-column 3 spans 155.5 to 159.5.
      const float x = 140.5f + 5.0f * static_cast<float>(sub);
      const auto it = std::find_if(bars.begin(), bars.end(), [&](const PageLine& b) { return near(b.x1, x) && near(b.x2, x + 4); });
      ASSERT_NE(it, bars.end()) << "sub-column " << sub;
      EXPECT_EQ(it->color, f.settings.judgementColors[static_cast<std::size_t>(level - 1)]) << "sub-column " << sub;
    }
    // This check is chosen by the start of the case name, so renaming that case would silently
    // skip it. Recovery gives the row a bar but no arrow, although direction analysis is on.
    if (std::string(c.name).rfind("recovered", 0) == 0) {
      for (const char* arrow : {"↑", "↓", "→", "←"}) EXPECT_TRUE(textsEqual(s, arrow).empty());
    }
  }
}

}  // namespace
}  // namespace kelvora
