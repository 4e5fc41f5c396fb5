// The value axis: tick steps, linear and logarithmic mapping, tick lines and labels.

#include <gtest/gtest.h>

#include <algorithm>

#include "ChartTestSupport.h"
#include "core/chart/ChartCanvas.h"
#include "core/chart/ValueAxis.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// Each change of step is pinned from both sides, at 3 and 4, 7 and 8, 15 and 16, and 20 and 21.
// From 21 upwards the expected step is a tenth of the limit, so 21 gives 2.1 and not a rounder
// number.
TEST(ValueAxis, TickStepFollowsTheLinearLimit) {
  const std::pair<float, float> cases[] = {{1, 0.1f}, {2, 0.25f}, {3, 0.25f}, {4, 0.5f}, {7, 0.5f}, {8, 1},
                                           {15, 1},   {16, 2},    {20, 2},    {21, 2.1f}, {50, 5}, {100, 10}};
  for (const auto& [limit, step] : cases) EXPECT_FLOAT_EQ(linearTickStep(limit), step) << limit;
}

TEST(ValueAxis, MapsValuesLinearlyOrLinearThenLogarithmically) {
  struct Case {
    float axisMax;
    bool log;
    float value, x;
  };
  // The plot spans x 35 to 135. Linear 10 gives 10 units per metre, so 5 lands at 85; values above
  // the maximum stop at 135, but -1 goes on to 25. Logarithmic 100 spends the left half on 0 to 1
  // and the right half on two decades, so 10 lands at 110, and 1000 is not held back but runs on
  // to 160.
  const Case cases[] = {
      {10, false, 0, 35},   {10, false, 5, 85},    {10, false, 10, 135}, {10, false, 25, 135},
      {10, false, -1, 25},  {100, true, 0.5f, 60}, {100, true, 1, 85},   {100, true, 10, 110},
      {100, true, 100, 135}, {100, true, 1000, 160}, {1, true, 1, 135},  {1, true, 0.5f, 85},
      {2, false, 1.04f, 87}};
  for (const auto& c : cases) {
    const ValueAxis a = ValueAxis::make(c.axisMax, c.log);
    EXPECT_NEAR(a.valueToX(c.value), c.x, 1e-3) << c.axisMax << (c.log ? " log " : " linear ") << c.value;
  }
  // Two decades share the 50 units right of x 85, hence 25 each. With a maximum of 1 no decade is
  // left, so the linear part takes the whole width and the decade width must be 0.
  EXPECT_FLOAT_EQ(ValueAxis::make(100, true).decadeWidth, 25.0f);
  EXPECT_FLOAT_EQ(ValueAxis::make(100, true).linearEndX, 85.0f);
  EXPECT_FLOAT_EQ(ValueAxis::make(1, true).decadeWidth, 0.0f);
  EXPECT_FLOAT_EQ(ValueAxis::make(1, true).linearEndX, 135.0f);
}

struct AxisCase {
  const char* name;
  float axisMax;
  bool log;
  int plotKind;
  std::vector<float> lineXs;                       // dotted tick lines, in drawing order
  // The x is the centre of the text, not its left edge.
  std::vector<std::pair<float, const char*>> labels;  // x and text, in drawing order
};

TEST(ValueAxis, DrawsTickLinesAndLabelsOfEveryRule) {
  // Positions come from valueToX itself, so the line check proves which values get a tick and in
  // what order; the mapping is pinned by the numbers in the test above and by the label positions
  // below.
  auto xs = [](std::initializer_list<float> values, float axisMax, bool log) {
    const ValueAxis a = ValueAxis::make(axisMax, log);
    std::vector<float> out;
    for (float v : values) out.push_back(a.valueToX(v));
    return out;
  };
  // Repeated last entries are intended: lines and labels are compared one by one, so a maximum
  // drawn twice must be listed twice. For logarithmic 30 a decade is 50 / 1.47712 wide, 1.47712
  // being log10(30), which puts 20 at 85 + 33.85 * 1.30103, about 129.04. Plot kind 2 labels the
  // value times 100, so 0.5 reads "50.".
  const AxisCase cases[] = {
      {"linear 10: every metre, labels every second, 10 again from the decade pass", 10, false, 0,
       xs({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, 10, false),
       {{35, "0."}, {55, "2."}, {75, "4."}, {95, "6."}, {115, "8."}, {135, "10."}, {135, "10."}}},
      {"linear 15: no label at the maximum", 15, false, 0,
       xs({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 15, false),
       {{35, "0."}, {35 + 200 / 15.f, "2."}, {35 + 400 / 15.f, "4."}, {75, "6."}, {35 + 800 / 15.f, "8."},
        {35 + 1000 / 15.f, "10."}, {115, "12."}, {35 + 1400 / 15.f, "14."}}},
      {"logarithmic 100", 100, true, 0,
       xs({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60,
           70, 80, 90, 100},
          100, true),
       {{35, "0."}, {45, "0.2"}, {55, "0.4"}, {65, "0.6"}, {75, "0.8"}, {85, "1."}, {85 + 25 * 0.30103f, "2."},
        {85 + 25 * 0.69897f, "5."}, {110, "10."}, {110 + 25 * 0.30103f, "20."}, {110 + 25 * 0.69897f, "50."},
        {135, "100."}}},
      {"logarithmic 1 is linear over the whole width", 1, true, 0,
       xs({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}, 1, true),
       {{35, "0."}, {55, "0.2"}, {75, "0.4"}, {95, "0.6"}, {115, "0.8"}, {135, "1."}}},
      {"recovery rate up to 2 in per cent", 2, false, 2, xs({0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2}, 2, false),
       {{35, "0."}, {60, "50."}, {85, "100."}, {110, "150."}, {135, "200."}, {135, "200."}}},
      {"logarithmic 30 labels its maximum", 30, true, 0,
       xs({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}, 30, true),
       {{35, "0."}, {45, "0.2"}, {55, "0.4"}, {65, "0.6"}, {75, "0.8"}, {85, "1."},
        {85 + 50 * 0.30103f / 1.47712f, "2."}, {85 + 50 * 0.69897f / 1.47712f, "5."}, {85 + 50 / 1.47712f, "10."},
        {85 + 50 * 1.30103f / 1.47712f, "20."}, {135, "30."}}},
  };
  const float plotHeight = 150;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface s;
    ChartCanvas canvas(s, 1.0f);
    drawValueAxis(canvas, ValueAxis::make(c.axisMax, c.log), c.plotKind, plotHeight, 2);
    const auto lines = pageLines(s);
    // Guards the access to lines[0], which must be the solid axis line at the left edge.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(near(lines[0].x1, 35) && near(lines[0].y1, 0) && near(lines[0].y2, plotHeight) && lines[0].style == 0);
    std::vector<float> dotted;
    // A tick with the wrong style, width or height is dropped here and shows up as a count
    // mismatch below.
    for (const auto& l : lines)
      if (l.style == 2 && l.widthPx == 1 && near(l.y1, 0) && near(l.y2, plotHeight)) dotted.push_back(l.x1);
    ASSERT_EQ(dotted.size(), c.lineXs.size());
    for (std::size_t i = 0; i < dotted.size(); ++i) EXPECT_NEAR(dotted[i], c.lineXs[i], 1e-3) << i;
    const auto texts = pageTexts(s);
    ASSERT_EQ(texts.size(), c.labels.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, c.labels[i].second) << i;
      EXPECT_NEAR(texts[i].left + widthAt(texts[i].text, 9) / 2, c.labels[i].first, 1e-3) << i;
      EXPECT_NEAR(texts[i].top, plotHeight + 1 + heightAt(9), 1e-3) << i;
      EXPECT_FLOAT_EQ(texts[i].sizePt, 9);
    }
    // The surface must end with the pen width passed in and a solid style, not the thin dotted pen
    // of the ticks, and with a font size of 10.5 although the labels use 9.
    EXPECT_EQ(s.DrawWidth(), 2);
    EXPECT_EQ(s.DrawStyle(), 0);
    EXPECT_FLOAT_EQ(s.FontSize(), 10.5f);
  }
}

TEST(ValueAxis, HugeOrBrokenMaximaStayBounded) {
  for (float m : {3.0e38f, 1.0e30f, INFINITY, NAN, 0.0f, -5.0f}) {
    RecordingSurface s;
    ChartCanvas canvas(s, 1.0f);
    // Only 3e38 and infinity take the logarithmic path; NaN compares false and is drawn linearly,
    // like the rest.
    drawValueAxis(canvas, ValueAxis::make(m, m > 1e35f), 0, 100, 1);
    EXPECT_LT(s.ops().size(), 500u) << m;
  }
}

}  // namespace
}  // namespace kelvora
