// The chart header: the survey's values, the water-level title, the chart name and credit
// text, and the notes box.

#include <gtest/gtest.h>

#include <algorithm>

#include "ChartTestSupport.h"
#include "core/chart/DerivedValues.h"
#include "core/record/FixedTables.h"

namespace kelvora {
namespace {

using namespace kelvora::testing;

// The surface stores the left edge and the top of each text, so a centre is worked back from them:
// left plus half the width, and top minus half the height because y grows upward.
TEST(ChartHeader, FixedLabelsAndColumnTitlesAreCentredInTheirCells) {
  struct Case {
    std::string text, font;
    float sizePt, centreX, centreY;  // plot 200 mm high: header rows at 210, 217.5, 225, 232.5
  };
  // 20 m at 1/100 makes the plot 200 mm high, with y 0 at its bottom. The header rows above it are
  // 7.5 mm high, which is where the 3.75 of the expected centres comes from. Depth labels are
  // multiples of 5 within the range, so none of them reads 30 and the time label of that text
  // stays unique.
  ChartFixture f(0, 20, 100);
  f.settings.stratumTitle = "地層";
  f.settings.judgementTitle = "判定";
  f.settings.chartKindTitles = {"変化量", "測定値", "回復率"};
  f.settings.depthUnitLabel = "(m)";
  const Case cases[] = {
      {"調 査 名", kFontMincho, 10.5f, 10, 232.5f + 3.75f}, {"番　　号", kFontMincho, 10.5f, 10, 225 + 3.75f},
      {"掘削深さ", kFontMincho, 10.5f, 10, 217.5f + 3.75f}, {"地 盤 高", kFontMincho, 10.5f, 10, 210 + 3.75f},
      {"孔内水位", kFontMincho, 10.5f, 60, 225 + 3.75f},    {"試 験 日", kFontMincho, 10.5f, 60, 217.5f + 3.75f},
      {"試 験 者", kFontMincho, 10.5f, 60, 210 + 3.75f},    {"地層", kFontMincho, 10.5f, 10, 205},
      {"判定", kFontMincho, 10.5f, 150, 207},               {"変化量", kFontMincho, 10.5f, 85, 207},
      {"(m)", kFontPMincho, 9, 25, 202},                    {"30", kFontPMincho, 8, 142.5f, 202},
      {"60", kFontPMincho, 8, 147.5f, 202},                 {"120", kFontPMincho, 8, 152.5f, 202},
      {"240", kFontPMincho, 8, 157.5f, 202},
  };
  const RecordingSurface s = f.draw();
  for (const auto& c : cases) {
    const auto found = textsEqual(s, c.text);
    // Exactly one match is required before found[0] is read; the assertion ends the test, so an
    // absent label can't lead to an index into an empty vector.
    ASSERT_EQ(found.size(), 1u) << c.text;
    EXPECT_EQ(found[0].font, c.font) << c.text;
    EXPECT_FLOAT_EQ(found[0].sizePt, c.sizePt) << c.text;
    EXPECT_NEAR(found[0].left + widthAt(c.text, c.sizePt) / 2, c.centreX, 1e-3) << c.text;
    EXPECT_NEAR(found[0].top - heightAt(c.sizePt) / 2, c.centreY, 1e-3) << c.text;
  }
  // The title of the value axis follows the plot kind.
  f.record.format.plotKind = kPlotRecovery;
  // The fixture draws from its record at the time of the call, so changing the plot kind and
  // drawing again is enough. The third kind title now replaces the first.
  EXPECT_EQ(textsEqual(f.draw(), "回復率").size(), 1u);
}

TEST(ChartHeader, WaterLevelCellShowsTheLevelAboveOrBelowGround) {
  // The level counts downward from the ground, so the printed sign is the reverse of the stored
  // one: -1.2 is above ground and gives GL+ 1.20. Zero falls on the GL- side, 3.456 rounds to two
  // decimals as 3.46, and the marker value for no level prints a word instead of a number.
  const std::pair<float, const char*> cases[] = {
      {-1.2f, "GL+ 1.20 ｍ"}, {3.456f, "GL- 3.46 ｍ"}, {0.0f, "GL- 0.00 ｍ"}, {noWaterLevel, "なし"}};
  for (const auto& [level, text] : cases) {
    ChartFixture f(0, 20, 100);  // header rows: 225 to 232.5 holds the water level
    f.record.waterLevels[0] = level;
    const RecordingSurface s = f.draw();
    const auto found = textsEqual(s, text);
    ASSERT_EQ(found.size(), 1u) << text;
    // The text is right-aligned at x 95, so its left edge moves with its width.
    EXPECT_NEAR(found[0].left, 95 - widthAt(text, 10.5f), 1e-3);
    EXPECT_NEAR(found[0].top, 225 + 3.75f + heightAt(10.5f) / 2, 1e-3);
  }
}

TEST(ChartHeader, DepthAndElevationAreRightAlignedAndCentredOnTheirRows) {
  ChartFixture f(0, 20, 100);
  f.record.boringDepth = 30;
  f.record.collarElevation = 125.4f;
  f.record.testDate = "2026/10/14";
  const RecordingSurface s = f.draw();
  struct Expected {
    const char* text;
    float right, centreY;
  };
  // Depth and elevation share the right edge at x 45 and differ in their row: 217.5 for the depth,
  // 210 for the elevation below it.
  for (const auto& e : {Expected{"30.00 ｍ", 45, 217.5f + 3.75f}, Expected{"125.40 ｍ", 45, 210 + 3.75f}}) {
    const auto t = textsEqual(s, e.text);
    ASSERT_EQ(t.size(), 1u) << e.text;
    EXPECT_NEAR(t[0].left + widthAt(e.text, 10.5f), e.right, 1e-3);
    EXPECT_NEAR(t[0].top - heightAt(10.5f) / 2, e.centreY, 1e-3);
  }
  const auto date = textsEqual(s, "2026/10/14");
  ASSERT_EQ(date.size(), 1u);
  EXPECT_NEAR(date[0].left + widthAt("2026/10/14", 10.5f) / 2, 85, 1e-3);
}

TEST(ChartHeader, LongNamesShrinkUntilTheyFit) {
  struct Case {
    std::string surveyName, boringNo;
    float surveySize, boringSize;  // expected sizes; 0: below 5 points
  };
  const std::string fits = "地下水調査";                       // narrow at 10.5 points
  const std::string wide = std::string(60, 'W') + "ああああああああああ";  // 40 em: 148 mm at 10.5 points
  const std::string hopeless(300, 'W');  // wider than 134 mm even at 5 points, narrower than the paper
  // 300 W are 150 em, about 265 mm at 5 points, so no size down to the limit fits them into 134
  // mm. A 0 marks the case where the fitting gives up and the size is checked against a range.
  const Case cases[] = {{fits, "No.1", 10.5f, 10.5f}, {hopeless, std::string(200, '1'), 0, 0}};
  for (const auto& c : cases) {
    ChartFixture f(0, 20, 100);
    f.record.surveyName = c.surveyName;
    f.record.boringNo = c.boringNo;
    const RecordingSurface s = f.draw();
    const auto name = textsEqual(s, c.surveyName);
    const auto number = textsEqual(s, c.boringNo);
    ASSERT_EQ(name.size(), 1u);
    ASSERT_EQ(number.size(), 1u);
    if (c.surveySize > 0) {
      EXPECT_FLOAT_EQ(name[0].sizePt, c.surveySize);
      EXPECT_FLOAT_EQ(number[0].sizePt, c.boringSize);
    } else {
      // Lowered while the size was at least 5: the last size tried lies just below 5.
      EXPECT_LT(name[0].sizePt, 5.0f);
      // The survey name shrinks in steps of 0.1, which is not exact in binary, so the last size
      // may be just under 5 or nearly a whole step lower. The boring number ends on 4.5, which a
      // float holds exactly, and can be compared directly.
      EXPECT_GT(name[0].sizePt, 4.85f);
      EXPECT_FLOAT_EQ(number[0].sizePt, 4.5f);
    }
    // The width is taken at the size actually drawn. A name too long for its cell still stays
    // centred on x 90 and spills over equally on both sides.
    EXPECT_NEAR(name[0].left + widthAt(c.surveyName, name[0].sizePt) / 2, 90, 1e-2);
    EXPECT_NEAR(name[0].top - heightAt(name[0].sizePt) / 2, 232.5f + 3.75f, 1e-3);
  }
  // A name just too wide at 10.5 points ends narrower than 134 mm.
  ChartFixture f(0, 20, 100);
  f.record.surveyName = wide;
  const auto t = textsEqual(f.draw(), wide);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_LT(widthAt(wide, t[0].sizePt), 134.0f);
  // One step larger must not fit, which shows that the shrinking stops at the first size that
  // does. Here 9.5 points gives about 134.06 mm and 9.4 gives about 132.6 mm, so the name ends
  // near 9.4. The tolerance absorbs the rounding of the repeated steps.
  EXPECT_GE(widthAt(wide, t[0].sizePt + 0.1f), 134.0f - 1e-2f);
}

TEST(ChartHeader, WaterLevelTitleFitsOnOneLineOrSplitsInTwo) {
  struct Case {
    std::string title;
    std::vector<std::pair<std::string, float>> lines;  // text and vertical centre
    float sizePt;
  };
  const Case cases[] = {
      {"水位", {{"水位", 200 + 6.6f}}, 10.5f},
      {"孔内水位", {{"孔内", 200 + 8.3f}, {"水位", 200 + 5.0f}}, 9.0f},
      {"孔内の水位", {{"孔内の", 200 + 8.3f}, {"水位", 200 + 5.0f}}, 9.0f},
  };
  for (const auto& c : cases) {
    ChartFixture f(0, 20, 100);
    f.settings.waterLevelTitle = c.title;
    const RecordingSurface s = f.draw();
    const float wholeHeight = heightAt(c.sizePt);
    for (const auto& [text, centre] : c.lines) {
      // Whole texts are compared, so the fixed header label 孔内水位 is not counted as a match for
      // either half.
      const auto t = textsEqual(s, text);
      ASSERT_EQ(t.size(), 1u) << text;
      EXPECT_EQ(t[0].font, kFontPMincho);
      EXPECT_FLOAT_EQ(t[0].sizePt, c.sizePt) << text;
      EXPECT_NEAR(t[0].left + widthAt(text, c.sizePt) / 2, 25, 1e-3);
      EXPECT_NEAR(t[0].top - wholeHeight / 2, centre, 1e-3) << text;
    }
  }
}

TEST(ChartHeader, ChartNameAndCreditSwapSidesWithTitleOnTop) {
  // A line break after the name (typed at the end of the box) leaves it where it was.
  for (const char* chartName : {"解析図", "解析図\r\n"}) {
    for (int onTop : {1, 0}) {
      SCOPED_TRACE(chartName);
      ChartFixture f(0, 20, 100);
      f.settings.titleOnTop = static_cast<std::int16_t>(onTop);
      f.record.chartName = chartName;
      const RecordingSurface s = f.draw();
      const auto name = textsEqual(s, "解析図");
      const auto credit = textsEqual(s, std::string(kCreditText));
      ASSERT_EQ(name.size(), 1u);
      ASSERT_EQ(credit.size(), 1u);
      EXPECT_FLOAT_EQ(name[0].sizePt, 16);
      EXPECT_NEAR(name[0].left + widthAt("解析図", 16) / 2, 80, 1e-3);
      // The frame ends 40 mm above the plot, at 240. The name's top is 7 mm above that or 2 mm
      // below the plot, and the credit takes the opposite side. If the trailing line break counted
      // as a second line, the name on top would move up by one text height.
      EXPECT_NEAR(name[0].top, onTop ? 247.0f : -2.0f, 1e-3);
      EXPECT_NEAR(credit[0].left + widthAt(std::string(kCreditText), 9), 155, 1e-3);
      EXPECT_NEAR(credit[0].top, onTop ? -1.0f : 244.0f, 1e-3);
    }
  }
}

TEST(ChartHeader, AChartNameOfTwoLinesStaysClearOfTheFrame) {
  for (int onTop : {1, 0}) {
    ChartFixture f(0, 20, 100);
    f.settings.titleOnTop = static_cast<std::int16_t>(onTop);
    f.record.chartName = "地下水検層解析図\r\n（No.1孔）";
    const RecordingSurface s = f.draw();
    const auto first = textsEqual(s, "地下水検層解析図");
    const auto second = textsEqual(s, "（No.1孔）");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].left + widthAt("（No.1孔）", 16) / 2, 80, 1e-3);
    EXPECT_NEAR(first[0].top - second[0].top, heightAt(16), 1e-3);
    if (onTop) {
      // On top, the lines stack upward: the last keeps the place of a single line, 247, and the
      // first rises by one height. Were the first kept at 247, the second would run into the
      // frame, since 16 points is about 5.6 mm.
      EXPECT_NEAR(first[0].top, 247 + heightAt(16), 1e-3);
      EXPECT_GT(second[0].top - heightAt(16), 240.0f);
    } else {
      // Below the plot the first line keeps its place and the second goes downward, away from the
      // frame.
      EXPECT_NEAR(first[0].top, -2, 1e-3);
    }
  }
}

TEST(ChartHeader, NotesFillAtMostFiveLinesOfTheBox) {
  struct Case {
    const char* name;
    std::string notes;
    std::vector<std::pair<std::string, float>> shown;  // a character and its line top
    std::vector<std::string> hidden;
  };
  // Lines start 1 mm under the upper edge, at 231.5, and follow every 4.4 mm. The fifth has its
  // top at 213.9; a sixth would start at 209.5, already under the lowest header row at 210.
  const float top = 232.5f - 1;
  const Case cases[] = {
      {"six CR LF lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6",
       {{"1", top}, {"2", top - 4.4f}, {"3", top - 8.8f}, {"4", top - 13.2f}, {"5", top - 17.6f}}, {"6"}},
      {"a lone LF ends a line too", "a\nb", {{"a", top}, {"b", top - 4.4f}}, {}},
      // 10 points in the fixed-pitch face: a kanji is 3.53 mm, so the 17th ends right of 157.
      {"wraps past 157 mm", std::string("一二三四五六七八九十壱弐参四伍六七"), {{"一", top}, {"七", top - 4.4f}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartFixture f(0, 20, 100);
    f.record.notes = c.notes;
    const RecordingSurface s = f.draw();
    for (const auto& [ch, lineTop] : c.shown) {
      const auto t = textsEqual(s, ch);
      ASSERT_FALSE(t.empty()) << ch;
      // Notes are drawn one character per text, so a character can occur more than once. 七 is both
      // the 7th and the 17th, and the last match is the one on the wrapped line.
      const auto& last = t.back();
      EXPECT_EQ(last.font, kFontGothic);
      EXPECT_NEAR(last.top, lineTop, 1e-3) << ch;
    }
    for (const auto& ch : c.hidden) EXPECT_TRUE(textsEqual(s, ch).empty()) << ch;
  }
  // Characters follow each other from x 102.
  ChartFixture f(0, 20, 100);
  f.record.notes = "ab";
  const RecordingSurface s = f.draw();
  EXPECT_NEAR(textsEqual(s, "a")[0].left, 102, 1e-3);
  EXPECT_NEAR(textsEqual(s, "b")[0].left, 102 + widthAt("a", 10), 1e-3);
}

}  // namespace
}  // namespace kelvora
