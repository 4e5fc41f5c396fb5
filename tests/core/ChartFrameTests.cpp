// Geometry of the chart frame: origin and scale, frame lines, depth ticks, labels and grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ChartTestSupport.h"
#include "core/record/MeasurementFile.h"
#include "core/strata/StratumLink.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// The surface origin is the bottom left corner of the plot, with y negative going up. For margins
// of 35 and 30 on a 297 mm page the left edge is -35 and the top is -(297 - 30 - 5) = -262; a page
// scale of 0.5 halves both, to -17.5 and -131.
TEST(ChartFrame, PlacesTheOriginByTheMarginsAndScalesEveryPosition) {
  struct Case {
    float pageScale;
    std::int16_t leftMargin, bottomMargin;
    float pageHeight;
  };
  const Case cases[] = {{1.0f, 35, 30, 297.0f}, {0.5f, 35, 30, 297.0f}, {1.0f, 20, 10, 420.0f}, {0.25f, 0, 0, 364.0f}};
  for (const auto& c : cases) {
    ChartFixture f(0, 20, 100);
    f.record.format.leftMargin = c.leftMargin;
    f.record.format.bottomMargin = c.bottomMargin;
    RecordingSurface s;
    drawAnalysisChart(s, f.record, f.settings, {c.pageScale, c.pageHeight, 1, 2});
    EXPECT_EQ(s.ScaleMode(), kScaleMillimetres);
    EXPECT_FLOAT_EQ(s.ScaleLeft(), -c.leftMargin * c.pageScale);
    EXPECT_FLOAT_EQ(s.ScaleTop(), -(c.pageHeight - c.bottomMargin - 5.0f) * c.pageScale);
    // The outer frame's top right corner, 160 mm right and 240 mm above the plot bottom.
    const auto last = s.ops().back();
    EXPECT_FLOAT_EQ(last.x2, 160.0f * c.pageScale);
    EXPECT_FLOAT_EQ(last.y2, -240.0f * c.pageScale);
    EXPECT_NEAR(last.mmX2, (c.leftMargin + 160.0) * c.pageScale, 1e-3);
    EXPECT_NEAR(last.mmY2, (c.pageHeight - c.bottomMargin - 5.0 - 240.0) * c.pageScale, 1e-3);
  }
}

TEST(ChartFrame, DrawsHeaderLinesThinAndTheOuterFrameThickLast) {
  ChartFixture f(0, 20, 100);  // plot 200 mm high, header top 240
  // The third and fourth values are line widths in pixels, 2 for the ordinary lines and 3 for the
  // outer frame. They differ so that the two kinds can be told apart below.
  RecordingSurface s = f.draw({1.0f, 297.0f, 2, 3});
  const auto lines = pageLines(s);
  struct Expected {
    float x1, y1, x2, y2;
  };
  // Coordinates are millimetres from the plot bottom, with y going up. The line at y 240 is drawn
  // twice: thin here with the header, and again thick as the top edge of the outer frame.
  const Expected thin[] = {{0, 200, 160, 200}, {0, 210, 160, 210}, {0, 232.5f, 160, 232.5f}, {0, 240, 160, 240},
                           {0, 217.5f, 100, 217.5f}, {0, 225, 100, 225}, {20, 210, 20, 240}, {50, 210, 50, 232.5f},
                           {70, 210, 70, 232.5f}, {100, 210, 100, 232.5f}, {10, 0, 10, 200}, {20, 0, 20, 210},
                           {30, 0, 30, 210}, {140, 0, 140, 210}};
  for (const auto& e : thin) {
    const PageLine* l = findSegment(lines, e.x1, e.y1, e.x2, e.y2);
    ASSERT_NE(l, nullptr) << e.x1 << "," << e.y1 << " - " << e.x2 << "," << e.y2;
    EXPECT_EQ(l->widthPx, 2);
    EXPECT_EQ(l->style, 0);
  }
  // The dividers between the judgement sub-columns are dotted and 1 pixel wide, whatever width was
  // passed for the ordinary lines.
  for (float x : {145.0f, 150.0f, 155.0f}) {
    const PageLine* l = findSegment(lines, x, 0, x, 200);
    ASSERT_NE(l, nullptr) << x;
    EXPECT_EQ(l->widthPx, 1);
    EXPECT_EQ(l->style, 2);
  }
  // The outer frame: left, bottom, right, top, thick, as the last four lines.
  ASSERT_GE(lines.size(), 4u);
  const Expected frame[] = {{0, 0, 0, 240}, {0, 0, 160, 0}, {160, 0, 160, 240}, {0, 240, 160, 240}};
  for (int i = 0; i < 4; ++i) {
    const PageLine& l = lines[lines.size() - 4 + static_cast<std::size_t>(i)];
    EXPECT_TRUE(near(l.x1, frame[i].x1) && near(l.y1, frame[i].y1) && near(l.x2, frame[i].x2) && near(l.y2, frame[i].y2))
        << i;
    EXPECT_EQ(l.widthPx, 3);
  }
  // Drawing must leave the surface with the ordinary width and a solid line, not with the thick
  // pen of the frame it drew last.
  EXPECT_EQ(s.DrawWidth(), 2);
  EXPECT_EQ(s.DrawStyle(), 0);
}

// Later operations cover earlier ones, so the order of the steps decides what stays visible. The
// sample survey is used because it has something to draw in each of the steps listed, with
// direction analysis switched on to bring out the arrows.
TEST(ChartFrame, DrawsTheStepsInTheirOrder) {
  MeasurementRecord record;
  AppSettings settings;
  record.applyStartupDefaults();
  record.clearRecordForLoad();
  ASSERT_EQ(readMeasurementFile(std::string(KELVORA_EXAMPLES_DIR) + "/sample.KVX", record).stop, ReadStop::None);
  settings.flowDirectionAnalysis = 1;
  RecordingSurface s;
  drawAnalysisChart(s, record, settings, {});
  const auto& ops = s.ops();
  using Is = std::function<bool(const SurfaceOp&)>;
  auto text = [](std::vector<std::string> texts, float leftOf = 1e9f) -> Is {
    // The matcher takes over its texts because it is stored and runs after the helper has
    // returned. The limit on x lets a step ask for a symbol inside the plot and pass over the same
    // symbol further right.
    return [texts = std::move(texts), leftOf](const SurfaceOp& op) {
      return op.kind == SurfaceOp::Kind::Text && op.x1 < leftOf &&
             std::find(texts.begin(), texts.end(), op.text) != texts.end();
    };
  };
  // The first mark of each step, in the order the steps overlap one another on the page.
  const std::pair<const char*, Is> steps[] = {
      {"judgement dividers",
       [](const SurfaceOp& op) { return op.kind == SurfaceOp::Kind::Segment && op.x1 == 145 && op.style == 2; }},
      {"value-axis labels", text({"0."})},
      {"depth labels", text({"10"})},
      {"header labels", text({"調 査 名"})},
      {"header values", text({"No.1"})},
      {"stratum column", text({"1.50"})},
      {"water-level marks", text({"3.05"})},
      {"chart name", text({"地下水検層解析図"})},
      {"notes", text({"食"})},
      {"legend", text({"潜在流動"})},
      {"markers", text({"◆"}, 100)},
      {"judgement bars", [](const SurfaceOp& op) { return op.kind == SurfaceOp::Kind::FilledBox && op.x1 > 140; }},
      {"arrows", text({"↑", "↓", "→", "←"})},
  };
  std::ptrdiff_t previous = -1;
  for (const auto& [name, is] : steps) {
    // Just the first match counts, so a text chosen for a step must not appear in an earlier one.
    // Each index has to be greater than the one before it, which makes the table above the
    // required order.
    const auto at = std::find_if(ops.begin(), ops.end(), is) - ops.begin();
    ASSERT_LT(at, static_cast<std::ptrdiff_t>(ops.size())) << name;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
  EXPECT_LT(previous, static_cast<std::ptrdiff_t>(ops.size()) - 4);  // the outer frame comes last
}

// Lengths on the page are metres times 1000 divided by the denominator, so zero gives no scale at
// all. Not even the frame is drawn, unlike with unusable tick intervals.
TEST(ChartFrame, ADenominatorOfZeroDrawsNothing) {
  ChartFixture f(0, 20, 0);
  EXPECT_TRUE(f.draw().ops().empty());
}

struct DepthScaleCase {
  const char* name;
  float from, to;
  std::array<std::int16_t, 3> ticks;           // main grid, tick, label intervals
  std::vector<float> shortTicks;               // depths with 1-mm ticks
  std::vector<std::pair<float, const char*>> labels;  // labelled depths and their texts
  std::vector<float> unlabelledZero;           // labelled ticks without a label (depth 0 from 0)
  std::vector<float> dottedGrid, solidGrid;
};

// A label at depth 0 is left out when the plot starts there, but is shown when the range starts
// above ground or ends at 0. In the case with halves, 0.5, 3.5 and 4.5 count as metres 0, 4 and 4
// when matched against the interval of 4, yet their labels read 1, 4 and 5.
TEST(ChartFrame, DepthTicksLabelsAndGridFollowTheIntervals) {
  const DepthScaleCase cases[] = {
      {"from 0, ticks 1, labels 5, grid 5", 0, 20, {5, 1, 5},
       {1, 2, 3, 4, 6, 7, 8, 9, 11, 19}, {{5, "5"}, {10, "10"}, {15, "15"}, {20, "20"}}, {0},
       {5, 10, 15, 20}, {0}},
      {"above ground from -2", -2, 10, {5, 1, 5}, {-1, 1, 2, 3, 4, 6}, {{0, "0"}, {5, "5"}, {10, "10"}}, {},
       {5, 10}, {0}},
      {"negative depths show no sign", -10, 0, {10, 1, 5}, {-9, -1}, {{-10, "10"}, {-5, "5"}, {0, "0"}}, {},
       {-10}, {0}},
      {"halves go to the even metre", 0.5f, 4.5f, {4, 1, 4}, {1.5f, 2.5f},
       {{0.5f, "1"}, {3.5f, "4"}, {4.5f, "5"}}, {}, {0.5f, 3.5f, 4.5f}, {}},
      // A plot 50 m long: the deepest metres stand on the page above the bottom margin.
      {"a range far deeper than its page", 0, 5000, {10, 1, 5}, {4973, 4998, 4999},
       {{4975, "4975"}, {5000, "5000"}}, {}, {4980, 5000}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f(c.from, c.to, 100);
    f.record.format.depthTicks = c.ticks;
    const RecordingSurface s = f.draw();
    const auto lines = pageLines(s);
    for (float d : c.shortTicks) {
      const float y = f.depthToY(d);
      EXPECT_TRUE(hasSegment(lines, 30, y, 31, y)) << d;
      EXPECT_TRUE(hasSegment(lines, 140, y, 139, y)) << d;
      // A short tick is 1 mm long. This rules out the 2 mm length that is kept for labelled
      // depths.
      EXPECT_FALSE(hasSegment(lines, 30, y, 32, y)) << d;
    }
    const auto texts = pageTexts(s);
    for (const auto& [depth, labelText] : c.labels) {
      const float d = depth;
      const std::string text = labelText;
      const float y = f.depthToY(d);
      EXPECT_TRUE(hasSegment(lines, 140, y, 138, y)) << d;
      // At depth 0 the left side has no labelled tick, even where the right side shows both the
      // tick and the label 0.
      EXPECT_EQ(hasSegment(lines, 30, y, 32, y), d != 0.0f) << d;
      // A label is found by its text, font and height together, since the same number can stand
      // elsewhere on the page. Its top lies 3 mm above the tick and it ends flush with x 140, so
      // its left edge depends on the width of the text.
      const auto label = std::find_if(texts.begin(), texts.end(), [&](const PageText& t) {
        return t.text == text && near(t.top, y + 3.0f) && t.font == kFontPGothic;
      });
      ASSERT_NE(label, texts.end()) << d;
      EXPECT_FLOAT_EQ(label->sizePt, 8.0f);
      EXPECT_NEAR(label->left, 140.0f - widthAt(text, 8), 1e-3);
    }
    for (float d : c.unlabelledZero) {
      const float y = f.depthToY(d);
      EXPECT_TRUE(hasSegment(lines, 140, y, 138, y));
      EXPECT_FALSE(hasSegment(lines, 30, y, 32, y));
      // No text at all may stand near x 140 at this height. Searching just for "0" would overlook
      // a label with a different text.
      EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [&](const PageText& t) { return near(t.top, y + 3.0f) && t.left > 130; }));
    }
    for (float d : c.dottedGrid) {
      const PageLine* l = findSegment(lines, 35, f.depthToY(d), 135, f.depthToY(d));
      ASSERT_NE(l, nullptr) << d;
      EXPECT_EQ(l->style, 2);
      EXPECT_EQ(l->widthPx, 1);
    }
    for (float d : c.solidGrid) {
      const PageLine* l = findSegment(lines, 35, f.depthToY(d), 135, f.depthToY(d));
      ASSERT_NE(l, nullptr) << d;
      EXPECT_EQ(l->style, 0);
    }
  }
}

// An interval of zero or less gives no usable step, an empty or reversed range has no length, and
// 1e9 m would need far too many ticks. From -3e38 to 3e38 the length of 6e38 is beyond the range
// of a float and becomes infinite. The rest of the page must still be drawn.
TEST(ChartFrame, UnusableIntervalsOrRangesDrawTheFrameWithoutTicks) {
  struct Case {
    float from, to;
    std::array<std::int16_t, 3> ticks;
  };
  const Case cases[] = {{0, 20, {10, 0, 5}}, {0, 20, {0, 1, 5}}, {0, 20, {10, 1, -5}}, {5, 5, {10, 1, 5}},
                        {10, 0, {10, 1, 5}}, {0, 1e9f, {10, 1, 5}}, {-3e38f, 3e38f, {10, 1, 5}}};
  for (const auto& c : cases) {
    ChartFixture f(c.from, c.to, 100);
    f.record.format.depthTicks = c.ticks;
    const RecordingSurface s = f.draw();
    const auto lines = pageLines(s);
    // Ticks are recognised on the right side of the plot, as level strokes of 1 or 2 mm starting
    // at x 140. The frame and header lines do not have that shape.
    const bool anyTick = std::any_of(lines.begin(), lines.end(), [](const PageLine& l) {
      return near(l.x1, 140) && (near(l.x2, 139) || near(l.x2, 138)) && near(l.y1, l.y2);
    });
    EXPECT_FALSE(anyTick) << c.from << ".." << c.to;
    EXPECT_FALSE(lines.empty());
  }
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

using namespace kelvora::testing;

// The point is that drawing returns and the number of operations stays under a limit; how the page
// looks is not checked. A loop driven by one of these values would run on or pass the limit.
TEST(ChartFrame, HostileRecordsDrawABoundedPage) {
  struct Case {
    const char* name;
    void (*spoil)(MeasurementRecord&, AppSettings&);
  };
  const Case cases[] = {
      {"not-a-number everywhere",
       [](MeasurementRecord& r, AppSettings&) {
         // The leading 1 selects 部分, under which the stored range is taken as it stands, so the
         // not-a-number limits reach the drawing code instead of being replaced by the boring
         // depth.
         r.format.depthRange = {1, NAN, NAN};
         r.waterLevels.fill(NAN);
         r.layerDepths.fill(NAN);
         for (int i = 0; i < 10; ++i) r.resistivity[i] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
       }},
      {"extreme values on a logarithmic axis",
       [](MeasurementRecord& r, AppSettings&) {
         r.format.logScale = 1;
         r.format.depthRange = {1, -3e38f, 3e38f};
         for (int i = 0; i < kRowCount; ++i) {
           // Neighbouring rows jump between the two extremes, so the difference of their depths
           // overflows a float and becomes infinite.
           r.depths[i] = i % 2 ? 3e38f : -3e38f;
           r.resistivity[i] = {3e38f, -3e38f, 3e38f, -3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 3e38f, 0};
         }
       }},
      {"codes out of range",
       [](MeasurementRecord& r, AppSettings& s) {
         r.format.plotKind = 99;
         r.format.legendPosition = -7;
         r.format.plotMax = -5;
         r.format.depthTicks = {32767, 32767, 32767};
         for (auto& c : r.format.columnStyles) {
           c.colorIndex = 999;
           c.lineStyle = 42;
           c.lineWidth = -3;
           c.markerSize = 1e30f;
           // These two bytes are not valid UTF-8, and the title below is a lead byte with nothing
           // after it, so measuring and drawing text has to cope with broken strings.
           c.marker = "\xFF\xFE";
         }
         r.notes = std::string(100000, 'x');
         r.surveyName = std::string(20000, 'W');
         r.boringNo = std::string(20000, '1');
         s.waterLevelTitle = "\xE5";
         s.frameLineWidths = {-1, 32767};
       }},
  };
  for (const auto& c : cases) {
    ChartFixture f(0, 20, 100);
    // The record is first filled with ordinary rows and layers and spoiled afterwards. The parts a
    // case does not touch are still drawn, and the bad values meet real data.
    for (int i = 0; i < 20; ++i) {
      f.record.depths[i] = static_cast<float>(i);
      f.record.resistivity[i] = {5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
      f.record.layerDepths[i] = static_cast<float>(i + 1);
      f.record.layerNames[i] = "粘性土";
    }
    f.record.format.columnStyles[0].marker = "○";
    c.spoil(f.record, f.settings);
    const RecordingSurface s = f.draw();
    EXPECT_LT(s.ops().size(), 200000u) << c.name;
  }
}

}  // namespace
}  // namespace kelvora

namespace kelvora {
namespace {

using namespace kelvora::testing;

// The first number of the range is 0 for 全て and 1 for 部分. Under 全て a stored range is used if it
// ends below its start; otherwise the plot runs from 0 to the boring depth, or to the deepest row
// when that depth is 0. So {0, 10, 5} with a boring of 12 m gives 0 to 12.
TEST(ChartDepthRange, AnEmptyRangeUnder全てDrawsTheBoringOrTheRows) {
  struct Case {
    const char* what;
    std::array<float, 3> range;
    float boringDepth;
    float deepestRow;  // 0: no rows
    float from, to;
  };
  const Case cases[] = {
      {"after New, 掘削深さ typed", {0, 0, 0}, 30, 0, 0, 30},
      {"after New, only rows", {0, 0, 0}, 0, 27.5f, 0, 27.5f},
      {"end above start under 全て", {0, 10, 5}, 12, 0, 0, 12},
      {"nothing to go by", {0, 0, 0}, 0, 0, 0, 0},
      {"a valid stored range under 全て is used", {0, 2, 18}, 30, 25, 2, 18},
      {"部分 keeps even an empty range", {1, 5, 5}, 30, 25, 5, 5},
  };
  for (const Case& c : cases) {
    ChartFixture f;
    f.record.format.depthRange = c.range;
    f.record.boringDepth = c.boringDepth;
    if (c.deepestRow > 0) {
      for (int r = 0; r < 5; ++r) {
        // Five evenly spaced rows end exactly at the wanted depth: 27.5 gives 5.5, 11, 16.5, 22
        // and 27.5. Each gets a value before injection so that it is a row with data.
        f.record.depths[r] = c.deepestRow * (r + 1) / 5;
        f.record.resistivity[r][0] = 1.0f;
      }
    }
    // The rows were written straight into the arrays, so they have to be counted again before the
    // range is asked for.
    f.record.recountRows();
    const auto [from, to] = chartDepthRange(f.record);
    EXPECT_EQ(from, c.from) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
    EXPECT_EQ(f.record.format.depthRange, c.range) << c.what;  // the record is not changed
  }
  // Drawn: the frame of a new survey with 掘削深さ 30 m at 1/200 is 150 mm high, plus the header.
  ChartFixture f(0, 0, 200);
  f.record.format.depthRange = {0, 0, 0};
  f.record.boringDepth = 30;
  const RecordingSurface s = f.draw();
  // 30 m at 1/200 is 30 × 1000 / 200 = 150 mm, and the header adds 40. The last operation is the
  // top line of the outer frame, and y is negative going up.
  EXPECT_FLOAT_EQ(s.ops().back().y2, -190.0f);
}

}  // namespace
}  // namespace kelvora
