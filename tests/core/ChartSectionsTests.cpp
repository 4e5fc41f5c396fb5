// Charts deeper than their page: the depth sections that fit, and a chart drawn for one section.

#include <gtest/gtest.h>

#include <algorithm>

#include "ChartTestSupport.h"
#include "core/chart/ChartSections.h"
#include "core/record/FixedTables.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// A4 portrait with the default margins (bottomMargin 30) and the chart name on top:
// 297 − 35 − 40 − 7 − 5 = 210 mm of plot, 42 m at 1/200.
constexpr float kA4 = 297.0f;

TEST(ChartSections, RoomOfThePageFollowsTheMarginAndTheTitlePlace) {
  ChartFixture f;
  EXPECT_FLOAT_EQ(chartPlotRoomMm(f.record, f.settings, kA4), 210.0f);
  f.settings.titleOnTop = 0;  // only the credit text, 4 mm, above the frame
  EXPECT_FLOAT_EQ(chartPlotRoomMm(f.record, f.settings, kA4), 213.0f);
  f.record.format.bottomMargin = 10;
  EXPECT_FLOAT_EQ(chartPlotRoomMm(f.record, f.settings, 420.0f), 356.0f);  // A3
}

TEST(ChartSections, CutsIntoWholeMetreSectionsThatFit) {
  struct Case {
    const char* name;
    float from, to, denominator;
    std::vector<DepthSection> expected;
  };
  const Case cases[] = {
      {"fits exactly", 0, 42, 200, {{0, 42}}},
      // 42.9f − 0.9f is a few millionths of a millimetre more than 210 mm at 1/200.
      {"fits exactly with depths not exact in binary", 0.9f, 42.9f, 200, {{0.9f, 42.9f}}},
      {"one metre too deep", 0, 43, 200, {{0, 42}, {42, 43}}},
      {"50 m at 1/200", 0, 50, 200, {{0, 42}, {42, 50}}},
      {"ends between metres", 0, 50.25f, 200, {{0, 42}, {42, 50.25f}}},
      {"exactly two pages", 0, 84, 200, {{0, 42}, {42, 84}}},
      {"partial range starting between metres", 12.5f, 60, 200, {{12.5f, 54}, {54, 60}}},
      {"range starting above the surface", -2, 100, 200, {{-2, 40}, {40, 82}, {82, 100}}},
      {"larger scale, partial range", 10, 60, 100, {{10, 31}, {31, 52}, {52, 60}}},
      {"a partial range that fits keeps its ends", 12.5f, 40.75f, 200, {{12.5f, 40.75f}}},
  };
  for (const auto& k : cases) {
    ChartFixture f(k.from, k.to, k.denominator);
    EXPECT_EQ(chartSections(f.record, f.settings, kA4), k.expected) << k.name;
    const ChartFit fit = chartFit(f.record, f.settings, kA4);
    EXPECT_EQ(fit.fits, k.expected.size() == 1) << k.name;
    EXPECT_FLOAT_EQ(fit.neededMm, (k.to - k.from) * 1000 / k.denominator) << k.name;
    EXPECT_FLOAT_EQ(fit.availableMm, 210.0f) << k.name;
  }
}

TEST(ChartSections, RangesItCannotCutStayOnePage) {
  struct Case {
    const char* name;
    float from, to, denominator, roomMm;
  };
  const Case cases[] = {
      {"range running upward", 30, 10, 200, 210},
      {"empty range", 5, 5, 200, 210},
      {"no scale", 0, 50, 0, 210},
      {"page holds less than a metre", 0, 50, 10, 8},
      {"page too small for the header", 0, 50, 200, -20},
      {"more sections than any boring needs", 0, 3.0e7f, 200, 210},
      {"infinite depth", 0, std::numeric_limits<float>::infinity(), 200, 210},
  };
  for (const auto& k : cases) {
    const std::vector<DepthSection> expected = {{k.from, k.to}};
    EXPECT_EQ(chartSections(k.from, k.to, k.denominator, k.roomMm), expected) << k.name;
  }
  ChartFixture upward(30, 10, 200);
  EXPECT_TRUE(chartFit(upward.record, upward.settings, kA4).fits);
}

TEST(ChartSections, AMiddleSectionDrawsItsOwnDepthsWithTheWholeHeader) {
  ChartFixture f(0, 100, 200);
  f.record.surveyName = "深い孔の調査";
  for (int k = 3; k < kTimeColumns; ++k) f.record.timeLabels[k].clear();
  for (int r = 0; r < 200; ++r) {
    f.record.depths[r] = 0.5f * static_cast<float>(r + 1);
    f.record.resistivity[r][0] = 5;
    f.record.resistivity[r][1] = 1;
    f.record.resistivity[r][2] = 1.5f + 0.01f * static_cast<float>(r % 7);
  }
  for (auto& style : f.record.format.columnStyles) style.drawn = 0;
  f.record.format.columnStyles[2].drawn = 1;
  f.record.format.columnStyles[2].colorIndex = 12;
  f.record.format.columnStyles[2].marker = "●";
  f.record.format.legendPosition = 3;
  const auto sections = chartSections(f.record, f.settings, kA4);
  ASSERT_EQ(sections.size(), 3u);
  const DepthSection middle = sections[1];  // 42 to 84 m
  const auto before = f.record.format.depthRange;

  const RecordingSurface s = f.draw({}, middle);
  EXPECT_EQ(f.record.format.depthRange, before);

  const float plotHeight = 210.0f;
  // Depth labels: size 8, right-aligned at 140, only the section's multiples of 5.
  std::vector<std::string> labels;
  for (const auto& t : pageTexts(s))
    if (near(t.sizePt, 8) && near(t.left + widthAt(t.text, 8), 140)) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"45", "50", "55", "60", "65", "70", "75", "80"}));
  // The header sits on the section's plot: frame top 40 mm above its plot top.
  EXPECT_TRUE(hasSegment(pageLines(s), 0, plotHeight + 40, 160, plotHeight + 40));
  EXPECT_EQ(textsEqual(s, "深い孔の調査").size(), 1u);
  EXPECT_EQ(textsEqual(s, "調 査 名").size(), 1u);
  // Curve and markers only from the rows 42 to 84 m.
  int curveSegments = 0;
  for (const auto& l : pageLines(s)) {
    if (!(l.color == paletteColor(12)) || l.x1 > 100) continue;
    ++curveSegments;
    EXPECT_GE(std::min(l.y1, l.y2), -1e-3f);
    EXPECT_LE(std::max(l.y1, l.y2), plotHeight + 1e-3f);
  }
  EXPECT_GT(curveSegments, 50);
  int markers = 0;
  for (const auto& t : textsEqual(s, "●")) markers += t.left < 100 ? 1 : 0;  // the legend sample stands at 127.5
  EXPECT_EQ(markers, 85);  // 42.0, 42.5, … 84.0 m
}

}  // namespace
}  // namespace kelvora
