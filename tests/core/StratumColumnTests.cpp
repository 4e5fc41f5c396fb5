// The stratum column: boundary lines, depth labels above or below them, and layer names
// written vertically or on one or two lines.

#include <gtest/gtest.h>

#include <algorithm>

#include "ChartTestSupport.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

struct Layer {
  float depth;
  const char* name;
};

struct LabelCase {
  const char* name;
  float from, to, denominator;
  std::vector<Layer> layers;
  std::vector<std::pair<const char*, bool>> labels;  // depth label text and whether it lies below its line
};

// Layer i goes into slot i, so the vector's order is the slot order. The fixture's record keeps
// what it is given, which is why every case builds a fixture of its own.
RecordingSurface drawLayers(ChartFixture& f, const std::vector<Layer>& layers) {
  for (std::size_t i = 0; i < layers.size(); ++i) f.record.setLayer(static_cast<int>(i), {layers[i].depth, layers[i].name});
  return f.draw();
}

// At 1/100 a metre is 10 mm. In the second case the layer ending at 5.30 is 3 mm thick and the
// next 5 mm, so both labels go below their lines, while the 7 mm layer ending at 6.50 has room
// above its line again. In the third case 6 mm is still too little after a label that hangs down
// from 0.20.
TEST(StratumColumn, DepthLabelsGoAboveTheirLinesUnlessTheLayersAreThin) {
  const LabelCase cases[] = {
      {"thick layers", 0, 20, 100, {{2.5f, ""}, {6.0f, ""}}, {{"2.50", false}, {"6.00", false}}},
      {"a 3-mm layer and a thin one after it", 0, 20, 100, {{5, ""}, {5.3f, ""}, {5.8f, ""}, {6.5f, ""}},
       {{"5.00", false}, {"5.30", true}, {"5.80", true}, {"6.50", false}}},
      {"a thin first layer", 0, 20, 100, {{0.2f, ""}, {0.8f, ""}, {1.8f, ""}}, {{"0.20", true}, {"0.80", true}, {"1.80", false}}},
      {"a bottom below depth to is drawn at depth to", 0, 10, 100, {{4, ""}, {12, ""}}, {{"4.00", false}, {"10.00", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f(c.from, c.to, c.denominator);
    const RecordingSurface s = drawLayers(f, c.layers);
    const auto lines = pageLines(s);
    for (const auto& [text, below] : c.labels) {
      // The expected text doubles as the depth looked for, so the layer entered at 12 m is checked
      // on the line at 10 m.
      const float depth = std::stof(text);
      const float y = f.depthToY(depth);
      EXPECT_TRUE(hasSegment(lines, 0, y, 20, y)) << text;
      const auto t = textsEqual(s, text);
      ASSERT_EQ(t.size(), 1u) << text;
      // Page y grows upwards and top is the upper edge of the text: 3.2 mm over the line puts the
      // label above it, 0.1 mm under the line hangs it below.
      EXPECT_NEAR(t[0].top, below ? y - 0.1f : y + 3.2f, 1e-3) << text;
      EXPECT_FLOAT_EQ(t[0].sizePt, 9);
      // Each integer digit moves the start 1.6 mm to the left, so 5.00 begins at 3.9 and 10.00 at
      // 2.3.
      const float digits = depth >= 10 ? 2.0f : 1.0f;
      EXPECT_NEAR(t[0].left, 5.5f - 1.6f * digits, 1e-4) << text;
    }
  }
}

TEST(StratumColumn, MarksGroundOrTheStartOfTheRange) {
  {  // 1.5 m above ground at 1/100: the ground line 15 mm below the plot top.
    ChartFixture f(-1.5f, 10, 100);
    const RecordingSurface s = drawLayers(f, {{3, ""}});
    const float y = f.plotHeight() - 15;
    EXPECT_TRUE(hasSegment(pageLines(s), 0, y, 20, y));
    const auto zero = textsEqual(s, "0.00");
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_NEAR(zero[0].top, y + 3.2f, 1e-3);
  }
  {  // Starting at 5 m: its label just under the plot top.
    ChartFixture f(5, 20, 100);
    const RecordingSurface s = drawLayers(f, {{8, ""}});
    const auto label = textsEqual(s, "5.00");
    ASSERT_EQ(label.size(), 1u);
    // A label above this line would lie outside the plot, so it hangs below.
    EXPECT_NEAR(label[0].top, f.plotHeight() - 0.1f, 1e-3);
  }
  {  // Starting at ground: no start label.
    ChartFixture f(0, 20, 100);
    const RecordingSurface s = drawLayers(f, {{8, ""}});
    EXPECT_TRUE(textsEqual(s, "0.00").empty());
  }
}

TEST(StratumColumn, LayersOutsideTheRangeAreLeftOut) {
  ChartFixture f(5, 10, 100);
  const RecordingSurface s = drawLayers(f, {{2, "表土"}, {7, "粘土"}, {10, "砂"}, {15, "礫"}});
  EXPECT_TRUE(textsEqual(s, "2.00").empty());
  EXPECT_TRUE(textsEqual(s, "15.00").empty());
  EXPECT_TRUE(textsEqual(s, "礫").empty());
  EXPECT_TRUE(textsEqual(s, "表").empty());
  // The layer reaching in from above is named between depth from and its bottom (20 mm).
  const auto clay = textsEqual(s, "粘");
  ASSERT_EQ(clay.size(), 1u);
  // Two characters divide the 20 mm into thirds, so the first is centred 20/3 mm below the 5 m
  // line; half of a 9-point text at 0.35 mm a point, 1.575 mm, leads from the centre to the top.
  EXPECT_NEAR(clay[0].top, f.depthToY(5) - 20.0f / 3 + 0.35f * 9 / 2, 1e-3);
}

struct NameCase {
  const char* what;
  float top, bottom;  // layer at 1/100
  const char* name;
  // A case may list just some of the characters, as the five-kanji one does with its first and
  // last.
  std::vector<std::pair<std::string, float>> pieces;  // text and its depth (the middle of its cell)
  float sizePt;
  bool vertical;
};

TEST(StratumColumn, NamesAreWrittenVerticallyOrOnOneOrTwoLines) {
  // In a vertical name, n characters are spaced by the layer's height over n + 1: four in 30 mm
  // give 6 mm, five in 20 mm give 3.33 mm. Across the 10 mm of a horizontal line the same division
  // sets the size: 10/5 = 2 mm or 5.71 points for four characters, 10/4 = 2.5 mm for three.
  const NameCase cases[] = {
      {"four kanji in 30 mm: vertical, pitch 6, size 9", 0, 3, "砂質粘土",
       {{"砂", 0.6f}, {"質", 1.2f}, {"粘", 1.8f}, {"土", 2.4f}}, 9, true},
      {"two kanji in 30 mm: pitch 10 limited to size 9", 0, 3, "泥岩", {{"泥", 1}, {"岩", 2}}, 9, true},
      {"five kanji in 20 mm: pitch 3.33 at 8.33 points", 0, 2, "風化花崗岩",
       {{"風", 0.3333f}, {"岩", 1.6667f}}, 8.3333f, true},
      {"four kanji in 10 mm: one line", 0, 1, "砂質粘土", {{"砂質粘土", 0.5f}}, 10.0f / 5 / 0.35f, false},
      {"ASCII is never vertical", 0, 3, "Clay", {{"Clay", 1.5f}}, 10.0f / 5 / 0.35f, false},
      {"six characters: two lines of three and three", 0, 1.2f, "ABCDEF", {{"ABC", 0.4f}, {"DEF", 0.8f}}, 2.5f / 0.35f,
       false},
      {"nine characters: two lines of four, the ninth dropped", 0, 1.2f, "ABCDEFGHI", {{"ABCD", 0.4f}, {"EFGH", 0.8f}},
       2.0f / 0.35f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartFixture f(0, 20, 100);
    std::vector<Layer> layers;
    if (c.top > 0) layers.push_back({c.top, ""});
    layers.push_back({c.bottom, c.name});
    const RecordingSurface s = drawLayers(f, layers);
    for (const auto& [text, depth] : c.pieces) {
      const auto t = textsEqual(s, text);
      ASSERT_EQ(t.size(), 1u) << text;
      EXPECT_NEAR(t[0].sizePt, c.sizePt, 1e-3) << text;
      EXPECT_NEAR(t[0].left + widthAt(text, t[0].sizePt) / 2, 15, 1e-3) << text;
      EXPECT_NEAR(t[0].top, f.depthToY(depth) + 0.35f * t[0].sizePt / 2, 1e-3) << text;
    }
    if (std::string(c.name) == "ABCDEFGHI") {
      EXPECT_TRUE(textsEqual(s, "I").empty());
    }
  }
}

}  // namespace
}  // namespace kelvora
