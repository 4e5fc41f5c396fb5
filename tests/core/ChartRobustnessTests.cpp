// The chart and the record sheet under records a user would not make but a file can hold:
// depth ranges that run upward or are empty, and texts of any length.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ChartTestSupport.h"
#include "core/record/FixedTables.h"
#include "core/sheet/RecordSheet.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// Rows at the given depths (0, 1, … 25 m by default) in columns 0..2, the curve of column 2
// drawn with a marker.
void fillCurveRows(MeasurementRecord& r, std::vector<float> depths = {}) {
  if (depths.empty())
    for (int i = 0; i <= 25; ++i) depths.push_back(static_cast<float>(i));
  for (int k = 3; k < kTimeColumns; ++k) r.timeLabels[k].clear();
  r.format.columnStyles[2].drawn = 1;
  r.format.columnStyles[2].marker = "○";
  for (std::size_t i = 0; i < depths.size(); ++i) {
    r.depths[i] = depths[i];
    r.resistivity[i][0] = 5;
    r.resistivity[i][1] = 1;
    r.resistivity[i][2] = 2 + 0.1f * static_cast<float>(i % 3);
  }
}

TEST(ChartRobustness, ClipsTheCurvesToEveryDepthRange) {
  struct Case {
    float from, to;
    std::vector<float> depths;
    int wholeSegments;  // curve segments of a metre inside the plot, not cut at an end
    int cutSegments;    // segments cut at an end of the range (one cut to a point is left out)
    int markers;
  };
  // Rows lie exactly on both ends of the range and beyond them. The clipping of a range that
  // runs upward left out every segment, and divided 0 by 0 for a segment from beyond one end
  // to exactly the other.
  const Case cases[] = {{0, 20, {}, 20, 0, 21},   {20, 0, {}, 20, 0, 21},          {4.5f, 10, {}, 5, 1, 6},
                        {10, 4.5f, {}, 5, 1, 6},  {5, 5, {}, 0, 0, 1},             {20, 0, {-0.5f, 20}, 0, 1, 1},
                        {0, 20, {20.5f, 0}, 0, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << ", " << c.depths.size() << " rows");
    ChartFixture f(c.from, c.to, 100);
    fillCurveRows(f.record, c.depths);
    const RecordingSurface s = f.draw();
    for (const SurfaceOp& op : s.ops())
      ASSERT_FALSE(std::isnan(op.mmX1) || std::isnan(op.mmY1) || std::isnan(op.mmX2) || std::isnan(op.mmY2));
    const float lo = std::min(0.0f, f.plotHeight()), hi = std::max(0.0f, f.plotHeight());
    const Rgb color = paletteColor(f.record.format.columnStyles[2].colorIndex);
    int whole = 0, cut = 0;
    for (const PageLine& l : pageLines(s)) {
      // The legend's sample line is the one level line of that colour.
      if (l.color != color || l.y1 == l.y2) continue;
      EXPECT_GE(std::min(l.y1, l.y2), lo - 1e-3f);
      EXPECT_LE(std::max(l.y1, l.y2), hi + 1e-3f);
      (std::fabs(std::fabs(l.y1 - l.y2) - 10.0f) < 1e-3f ? whole : cut) += 1;
    }
    EXPECT_EQ(whole, c.wholeSegments);
    EXPECT_EQ(cut, c.cutSegments);
    EXPECT_EQ(static_cast<int>(textsEqual(s, "○").size()), c.markers + 1);  // and the legend's
  }
}

// The longest text on a page, measured at 4 points (every user text is printed at 4 points or
// more): no wider than the paper's longer side and one character.
void expectEveryTextOnPaper(const RecordingSurface& s) {
  std::size_t bytes = 0;
  for (const PageText& t : pageTexts(s)) {
    EXPECT_LE(widthAt(t.text, 4.0f), 297.0f + heightAt(4.0f)) << t.text.substr(0, 40);
    bytes += t.text.size();
  }
  EXPECT_LT(bytes, 1u << 20);
  EXPECT_LT(s.ops().size(), 50000u);
}

TEST(ChartRobustness, DrawsOnlyWhatThePaperCanShowOfHugeTexts) {
  // Every text longer than the chart's bound takes the same path; 50 MB is shown below.
  const std::string huge(1u << 20, 'W');
  std::string hugeLines;  // 256 Ki lines
  for (std::size_t i = 0; i < (1u << 18); ++i) hugeLines.append("ab\r\n");
  using Field = std::function<void(ChartFixture&, const std::string&)>;
  const struct {
    const char* name;
    Field set;
  } fields[] = {
      {"survey name", [](ChartFixture& f, const std::string& t) { f.record.surveyName = t; }},
      {"boring number", [](ChartFixture& f, const std::string& t) { f.record.boringNo = t; }},
      {"test date", [](ChartFixture& f, const std::string& t) { f.record.testDate = t; }},
      {"tester", [](ChartFixture& f, const std::string& t) { f.record.tester = t; }},
      {"chart name", [](ChartFixture& f, const std::string& t) { f.record.chartName = t; }},
      {"notes", [](ChartFixture& f, const std::string& t) { f.record.notes = t; }},
      {"layer name", [](ChartFixture& f, const std::string& t) { f.record.setLayer(0, {15, t}); }},
      {"time label", [](ChartFixture& f, const std::string& t) { f.record.timeLabels[2] = t; }},
      {"marker", [](ChartFixture& f, const std::string& t) { f.record.format.columnStyles[2].marker = t; }},
      {"stratum title", [](ChartFixture& f, const std::string& t) { f.settings.stratumTitle = t; }},
      {"water-level title", [](ChartFixture& f, const std::string& t) { f.settings.waterLevelTitle = t; }},
      {"judgement title", [](ChartFixture& f, const std::string& t) { f.settings.judgementTitle = t; }},
      {"kind title", [](ChartFixture& f, const std::string& t) { f.settings.chartKindTitles[0] = t; }},
      {"depth unit", [](ChartFixture& f, const std::string& t) { f.settings.depthUnitLabel = t; }},
      {"no-water-level text",
       [](ChartFixture& f, const std::string& t) {
         f.settings.noWaterLevelText = t;
         f.record.waterLevels[0] = noWaterLevel;
       }},
  };
  for (const auto& field : fields) {
    for (const std::string* text : {&huge, static_cast<const std::string*>(&hugeLines)}) {
      SCOPED_TRACE(::testing::Message() << field.name << (text == &huge ? ", one line" : ", many lines"));
      ChartFixture f(0, 20, 100);
      fillCurveRows(f.record);
      field.set(f, *text);
      for (const bool onTop : {true, false}) {
        f.settings.titleOnTop = onTop ? 1 : 0;
        expectEveryTextOnPaper(f.draw());
      }
    }
  }
}

TEST(ChartRobustness, CutsAHugeNameToThePartThatReachesThePaper) {
  ChartFixture f(0, 20, 100);
  f.record.surveyName = std::string(50u << 20, 'W');
  const RecordingSurface s = f.draw();
  // The name is printed once, just below 5 points, from its first character on; without its
  // last character it is no wider than the paper at the smallest size the fitting can reach.
  std::vector<PageText> names;
  for (const PageText& t : pageTexts(s))
    if (!t.text.empty() && t.text.find_first_not_of('W') == std::string::npos) names.push_back(t);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_LT(names[0].sizePt, 5.0f);
  const std::string& shown = names[0].text;
  EXPECT_GT(widthAt(shown, 4.5f), 297.0f);
  EXPECT_LE(widthAt(shown.substr(1), 4.5f), 297.0f);
}

TEST(RecordSheetRobustness, DrawsOnlyWhatThePaperCanShowOfHugeTexts) {
  const std::string huge(50u << 20, 'W');
  std::string hugeLines;
  for (std::size_t i = 0; i < (1u << 18); ++i) hugeLines.append("ab\r\n");
  for (const std::string* text : {&huge, static_cast<const std::string*>(&hugeLines)}) {
    ChartFixture f(0, 20, 100);
    fillCurveRows(f.record);
    MeasurementRecord& r = f.record;
    r.surveyName = r.boringNo = r.testDate = r.tester = r.notes = r.format.resistivityUnit = *text;
    r.timeLabels[0] = r.timeLabels[1] = r.timeLabels[2] = *text;
    RecordingSurface s(297, 210);  // A4 landscape
    ASSERT_TRUE(drawRecordSheetPaperPage(s, r, f.settings, 1));
    expectEveryTextOnPaper(s);
  }
}

}  // namespace
}  // namespace kelvora
