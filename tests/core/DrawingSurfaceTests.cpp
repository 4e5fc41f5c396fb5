// The drawing surface's units, pen and text rules, on the recording surface.

#include <gtest/gtest.h>

#include "core/draw/RecordingSurface.h"
#include "core/draw/Utf8Chars.h"

namespace kelvora {
namespace {

// A line of no length puts one user point on the recorded page, whose position is kept in
// millimetres. Twips run 1440 to the inch, so 1440 gives 25.4 mm, and a left edge of -35 puts user
// 0 at 35 mm. With y running from 100 down to 0, user 25 lies 0.75 of the way down: 0.75 × 297 =
// 222.75 mm. A width of 21 makes an x unit 210 / 21 = 10 mm and leaves y alone.
TEST(DrawingSurface, UnitsPlaceUserCoordinatesOnTheDevice) {
  struct Case {
    const char* name;
    void (*setUp)(DrawingSurface&);
    float x, y;
    double mmX, mmY;
  };
  const Case cases[] = {
      {"millimetres", [](DrawingSurface&) {}, 10, 20, 10, 20},
      {"twips", [](DrawingSurface& s) { s.ScaleMode(kScaleTwips); }, 1440, 720, 25.4, 12.7},
      {"origin moved right and down", [](DrawingSurface& s) { s.ScaleLeft(-35); s.ScaleTop(-262); }, 0, 0, 35, 262},
      {"user scale with y upward", [](DrawingSurface& s) { s.Scale(0, 100, 100, 0); }, 50, 25, 105, 222.75},
      {"a set width makes a user unit", [](DrawingSurface& s) { s.ScaleWidth(21); }, 1, 1, 10, 1},
  };
  for (const auto& c : cases) {
    RecordingSurface s(210, 297);
    c.setUp(s);
    s.Line(c.x, c.y, c.x, c.y);
    EXPECT_NEAR(s.ops().back().mmX1, c.mmX, 1e-6) << c.name;
    EXPECT_NEAR(s.ops().back().mmY1, c.mmY, 1e-6) << c.name;
  }
  RecordingSurface s(210, 297);
  s.ScaleMode(kScaleTwips);
  EXPECT_FLOAT_EQ(s.ScaleWidth(), 210 / 25.4f * 1440);
  s.ScaleWidth(0);  // ignored
  EXPECT_FLOAT_EQ(s.ScaleWidth(), 210 / 25.4f * 1440);
}

// The width 0 and style 7 set here are recorded as 1 and 0. The second line starts at (3, 4),
// where the first one ended, and the box leaves the pen at its second corner.
TEST(DrawingSurface, LinesTakeForeColorUnlessGivenOneAndMoveThePen) {
  RecordingSurface s;
  s.ForeColor(0x0000FF);
  s.DrawWidth(0);
  s.DrawStyle(7);
  s.Line(1, 2, 3, 4);
  s.LineFromPen(5, 6, 0x00FF00);
  s.Line(0, 0, 8, 9, 0x123456, LineShape::FilledBox);
  const auto& ops = s.ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].color, 0x0000FF);
  EXPECT_EQ(ops[0].widthPx, 1);
  EXPECT_EQ(ops[0].style, 0);
  EXPECT_FLOAT_EQ(ops[1].x1, 3);
  EXPECT_FLOAT_EQ(ops[1].y1, 4);
  EXPECT_EQ(ops[1].color, 0x00FF00);
  EXPECT_EQ(ops[2].kind, SurfaceOp::Kind::FilledBox);
  EXPECT_FLOAT_EQ(s.CurrentX(), 8);
  EXPECT_FLOAT_EQ(s.CurrentY(), 9);
}

TEST(DrawingSurface, PrintMovesThePenAlongOrDownALine) {
  RecordingSurface s;
  s.ScaleLeft(-10);
  s.FontSize(72);  // 1 em = 25.4 mm
  s.CurrentX(5);
  s.CurrentY(7);
  // Two half-width letters make one em. The true keeps the pen on the line; without it, the next
  // Print returns the pen to the left edge, -10, and moves it down one em.
  s.Print("ab", true);
  EXPECT_FLOAT_EQ(s.CurrentX(), 5 + 25.4f);
  EXPECT_FLOAT_EQ(s.CurrentY(), 7);
  s.Print("字");
  EXPECT_FLOAT_EQ(s.CurrentX(), -10);
  EXPECT_FLOAT_EQ(s.CurrentY(), 7 + 25.4f);
  EXPECT_EQ(s.ops()[1].text, "字");
  EXPECT_FLOAT_EQ(s.ops()[1].x1, 5 + 25.4f);
}

TEST(DrawingSurface, FixedMetricsCountFullWidthCharactersTwice) {
  const std::pair<const char*, double> cases[] = {{"", 0}, {"A", 0.5}, {"地下水", 3}, {"ｱｲ", 1}, {"1.50ｍ", 3}, {"GL- 3.05 ｍ", 5.5}};
  for (const auto& [text, ems] : cases) EXPECT_NEAR(RecordingSurface::textWidthMm(text, 10), ems * 10 * 25.4 / 72, 1e-9) << text;
  RecordingSurface s;
  s.FontSize(10);
  EXPECT_NEAR(s.TextHeight("Ａ"), 10 * 25.4 / 72, 1e-5);
  // CR LF counts as one line break, so this is two lines high; the width below is that of the
  // widest line.
  EXPECT_NEAR(s.TextHeight("a\r\nb"), 2 * 10 * 25.4 / 72, 1e-5);
  EXPECT_NEAR(s.TextWidth("ab\nあいう"), 3 * 10 * 25.4 / 72, 1e-5);
}

TEST(Utf8Chars, SplitsCharactersAndKeepsDamagedBytes) {
  // The literal is split after \xFF because the hex escape would otherwise take the b as another
  // digit.
  const auto chars = utf8Chars("a地\xFF" "b\xE5\x9C");
  ASSERT_EQ(chars.size(), 6u);  // a, 地, a stray byte, b, and the two bytes of a cut-off sequence
  EXPECT_EQ(chars[1], "地");
  EXPECT_EQ(codePointOf(chars[1]), 0x5730u);
  EXPECT_EQ(codePointOf(chars[2]), 0xFFFDu);
  EXPECT_EQ(chars[4], "\xE5");
  EXPECT_EQ(chars[5], "\x9C");
}

}  // namespace
}  // namespace kelvora
