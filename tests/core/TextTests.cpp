/*
 * Pins down how numbers, dates, code page 932 text and comma-separated items are written and read,
 * mainly through tables of inputs and expected results. The tests share no state and can run in
 * any order. The tables are checked with EXPECT in a loop, so one wrong row does not hide the
 * next, and the streamed text names the row. A success flag that is checked starts as the opposite
 * of the expected result, so a call that leaves it untouched fails too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/text/Codec.h"
#include "core/text/DateText.h"
#include "core/text/DelimitedItems.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

// One row for both Format tests. A float literal is widened to double unchanged: 0.95f arrives as
// about 0.949999988 and must still give "0.95" at two decimals.
struct FormatCase {
  double value;
  const char* pattern;
  const char* expected;
};

TEST(Format, GivesTheTextOfEveryPatternTheProgramUses) {
  // A 0 in a pattern forces a digit and a # writes one only when needed, while the point stays: 20
  // under "0.#" is "20.". A section after the semicolon serves negative values, but the sign is
  // settled after rounding: -0.001 becomes zero and takes "+0.00". Without such a section the
  // minus goes before any literal text, as in "-x1.5y".
  const FormatCase cases[] = {
        FormatCase{200, "0", "200"}, FormatCase{0, "0", "0"}, FormatCase{2.5, "0", "3"},
        FormatCase{-2.5, "0", "-3"}, FormatCase{-0.4, "0", "0"}, FormatCase{65535, "0", "65535"},
        FormatCase{0.95f, "0.00", "0.95"}, FormatCase{10, "0.00", "10.00"},
        FormatCase{30.125, "0.00", "30.13"}, FormatCase{12.345f, "0.00", "12.35"},
        FormatCase{12.345, "0.00", "12.35"}, FormatCase{0.005, "0.00", "0.01"},
        FormatCase{1.5, "0.0", "1.5"}, FormatCase{0.05, "0.0", "0.1"}, FormatCase{9.96, "0.0", "10.0"},
        FormatCase{3.14159, "0.000", "3.142"}, FormatCase{0.0314159, "0.0000", "0.0314"},
        FormatCase{20, "0.#", "20."}, FormatCase{0, "0.#", "0."}, FormatCase{20.25, "0.#", "20.3"},
        FormatCase{20, "#0.#", "20."}, FormatCase{0.5, "#0.#", "0.5"}, FormatCase{7.04, "#0.#", "7."},
        FormatCase{1.234, "+0.00;-0.00", "+1.23"}, FormatCase{-1.234, "+0.00;-0.00", "-1.23"},
        FormatCase{0, "+0.00;-0.00", "+0.00"}, FormatCase{-0.001, "+0.00;-0.00", "+0.00"},
        FormatCase{-12.5, "0.0", "-12.5"}, FormatCase{999, "0.00", "999.00"},
        FormatCase{1e10, "0", "10000000000"}, FormatCase{-0.0, "0.00", "0.00"},
        FormatCase{-0.0, "+0.00;-0.00", "+0.00"}, FormatCase{-1.5, "x0.0y", "-x1.5y"},
        FormatCase{0.25, "#.##", ".25"}, FormatCase{-0.25, "#.##", "-.25"}};
  for (const auto& c : cases) EXPECT_EQ(format(c.value, c.pattern), c.expected) << c.value << " under " << c.pattern;
}

// Rounding is decided on the exact binary value: a half goes away from zero, the values just
// beside a half go to their nearer neighbour, whatever the size of the value and its decimals.
TEST(Format, RoundsTheExactValueAtHalvesAndBesideThem) {
  // Values such as 0.125 and 2.5 are exact in binary and so are true ties. The last row is 2 to
  // the power -17, exactly 0.00000762939453125: its seventeenth decimal is the 5 that sixteen
  // decimals must round up. 99999999999999.5 checks that the carry can add a digit.
  const FormatCase halves[] = {
      {0.125, "0.00", "0.13"}, {0.375, "0.00", "0.38"}, {2.5, "0", "3"}, {0.0625, "0.000", "0.063"},
      {1.03125, "0.0000", "1.0313"}, {70368744177664.5, "0", "70368744177665"},
      {99999999999999.5, "0", "100000000000000"}, {1e-300, "0.00", "0.00"}, {5e-5, "0.0000", "0.0001"},
      {1.005, "0.00", "1.00"}, {2.675, "0.00", "2.67"},  // just below the half in binary
      {0.99995, "0.0000", "1.0000"},                    // just above it
      {123456789.125, "0.00", "123456789.13"}, {1e14, "0.00", "100000000000000.00"},
      {0.015625, "0.00000", "0.01563"}, {1000000000000000.5, "0", "1000000000000001"},
      {7.62939453125e-06, "0.0000000000000000", "0.0000076293945313"},
  };
  for (const auto& c : halves) EXPECT_EQ(format(c.value, c.pattern), c.expected) << c.value << " under " << c.pattern;
  for (const double half : {0.125, 2.5, 1.03125, 70368744177664.5}) {
    // Picks the pattern whose last kept digit stands right before the half: none after the point
    // for 2.5 and the large value, two decimals for 0.125, four for 1.03125.
    const std::string pattern = half == 2.5 || half > 1e13 ? "0" : half == 0.125 ? "0.00" : "0.0000";
    const std::string at = format(half, pattern);
    // The next double above the half still rounds up to the same text, while the next one below
    // must drop a unit: just under 2.5 gives "2", not "3". Rounding a shortened decimal text of
    // the value would miss that single step.
    EXPECT_EQ(format(std::nextafter(half, 1e300), pattern), at) << half;
    EXPECT_NE(format(std::nextafter(half, 0.0), pattern), at) << half;
  }
}

struct LeadingCase {
  const char* text;
  double expected;
};

TEST(LeadingNumber, ReadsTheLeadingDecimalNumber) {
  // Reading stops at the first character that cannot continue the number, so "1/200" gives 1 and
  // an exponent without digits is left out: "1.5E" gives 1.5. Text without a number gives 0, which
  // callers cannot tell from a real zero. Too large a number becomes infinity and too small a one
  // 0.
  const LeadingCase cases[] = {
      {"5分後", 5},     {"240分後", 240}, {"投入前", 0},  {"", 0},          {"200", 200},
      {" 12.5m", 12.5}, {"-.25", -0.25},  {".5", 0.5},    {"1.5E+07", 1.5e7}, {"1.5E", 1.5},
      {"3.", 3},        {"+4", 4},        {"-", 0},       {".", 0},         {"1/200", 1},
      {"12,5", 12},     {"1e400", INFINITY}, {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.expected) << c.text;
}

TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbour) {
  // Unlike format, which takes 2.5 to "3", ties go to the even side here: 6.5 falls to 6 and 7.5
  // rises to 8.
  const std::pair<double, double> cases[] = {{6.5, 6}, {7.5, 8}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-3.6, -4}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(roundHalfEven(v), expected) << v;
  // Values outside 16 bits stop at the nearest limit, and NaN becomes 0, because converting either
  // directly is undefined in C++.
  EXPECT_EQ(toInt16HalfEven(1e9), 32767);
  EXPECT_EQ(toInt16HalfEven(-1e9), -32768);
  EXPECT_EQ(toInt16HalfEven(NAN), 0);
}

TEST(ShortestSingle, WritesPlainDecimalsThatReadBack) {
  // The text has just enough digits to identify the float: 12.35f really holds about 12.3500004,
  // yet "12.35" reads back as the same value. Negative zero loses its sign, and large or small
  // values are spelled out without an exponent.
  const std::pair<float, const char*> cases[] = {
      {30.5f, "30.5"}, {0.0f, "0"}, {-0.0f, "0"}, {999.0f, "999"}, {12.35f, "12.35"},
      {0.1f, "0.1"},   {-1.0f, "-1"}, {1.5e7f, "15000000"}, {3e-5f, "0.00003"}, {29.25f, "29.25"},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(shortestSingle(v), expected);
  for (float v : {0.3f, 1.0f / 3.0f, 123456.789f, 1e-10f, 3.4e38f, -7.77e-3f}) {
    const std::string s = shortestSingle(v);
    EXPECT_EQ(s.find_first_of("eE"), std::string::npos) << s;
    // Parsing as double and narrowing must land on the identical float, so the comparison is
    // exact.
    EXPECT_EQ(static_cast<float>(std::stod(s)), v) << s;
  }
}

TEST(ShortestSingle, WritesTheNearestNumberForValuesNoFileHolds) {
  const float inf = std::numeric_limits<float>::infinity();
  // Infinities are written as the largest finite float and NaN as 0. format does the same for
  // doubles, using the float's limit and not the double's.
  const std::string max = shortestSingle(std::numeric_limits<float>::max());
  EXPECT_EQ(shortestSingle(inf), max);
  EXPECT_EQ(shortestSingle(-inf), "-" + max);
  EXPECT_EQ(shortestSingle(std::numeric_limits<float>::quiet_NaN()), "0");
  EXPECT_EQ(format(inf, "0.00"), max + ".00");
  EXPECT_EQ(format(-inf, "0"), "-" + max);
  EXPECT_EQ(format(std::nan(""), "0.00"), "0.00");
  // The substitute must itself be readable as a number item, although "1e39" is refused as too
  // large.
  EXPECT_TRUE(parseNumberItem(max));
}

TEST(TypedNumber, ReadsWhatAJapaneseInputMethodTypes) {
  using K = TypedNumber::Kind;
  struct Case {
    const char* text;
    K kind;
    double value;
  };
  // The value can be set even when the kind is a refusal: "1,5" is NotANumber but carries the
  // leading 1. Range is judged before trailing text, so "1e40abc" is OutOfRange. 3.4e38 must come
  // back as that exact double, not narrowed to a float.
  const Case cases[] = {
      {"０．５", K::Number, 0.5},       {"ー", K::NotANumber, 0},        {"－１２．２５", K::Number, -12.25},
      {"−3", K::Number, -3},            {"　１２　", K::Number, 12},      {"  12 ", K::Number, 12},
      {"-0", K::Number, 0},             {"abc", K::NotANumber, 0},       {"1,5", K::NotANumber, 1},
      {"１，５", K::NotANumber, 1},     {"5m", K::NotANumber, 5},        {"1e40", K::OutOfRange, 0},
      {"-1e39", K::OutOfRange, 0},      {"1e40abc", K::OutOfRange, 0},   {"3.4e38", K::Number, 3.4e38},
      {"", K::Empty, 0},                {"   ", K::Empty, 0},            {"１Ｅ３", K::Number, 1000},
  };
  for (const Case& c : cases) {
    const TypedNumber t = typedNumber(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.value, c.value) << c.text;
    // -0.0 equals 0 in the comparison above, so only the sign bit shows that "-0" came back as
    // plain zero.
    EXPECT_FALSE(std::signbit(t.value) && t.value == 0) << c.text;
  }
  EXPECT_EQ(halfWidthNumberText("１／２００"), "1/200");
  EXPECT_EQ(halfWidthNumberText("ＡＢ１２分後"), "ＡＢ12分後");  // letters other than E stay
  // A character of four UTF-8 bytes must pass through whole.
  EXPECT_EQ(halfWidthNumberText("𠮷"), "𠮷");
}

TEST(ParseNumberItem, AcceptsOnlyWholeNumberItems) {
  // The item must be a number from end to end, blanks aside: "5分" is refused here, where
  // leadingNumber would take the 5. An empty item is refused too, not read as 0. Comparing the
  // optional directly makes a refusal fail the test without dereferencing it.
  EXPECT_EQ(parseNumberItem(".5"), 0.5);
  EXPECT_EQ(parseNumberItem("-.25"), -0.25);
  EXPECT_EQ(parseNumberItem("1.5E+07"), 1.5e7);
  EXPECT_EQ(parseNumberItem("  7 "), 7);
  EXPECT_EQ(parseNumberItem("5."), 5);
  for (const char* bad : {"", " ", "abc", "1.2.3", "5分", "1e39", "-", "."}) EXPECT_FALSE(parseNumberItem(bad)) << bad;
}

TEST(Codec, RoundTripsJapaneseTextThroughCodePage932) {
  // Mixes one-byte half-width kana with two-byte characters. The closing backslash and tilde are
  // included because some Shift_JIS tables read their bytes as a yen sign and an overline.
  const std::string text = "地下水検層 kΩ･cm ｍ ﾊﾞｰｼﾞｮﾝ ～ ① 髙 \\~";
  bool lossless = false;
  const std::string bytes = encodeCp932(text, &lossless);
  EXPECT_TRUE(lossless);
  bool clean = false;
  EXPECT_EQ(decodeCp932(bytes, &clean), text);
  EXPECT_TRUE(clean);
  // A round trip would also pass if both directions shared the same mistake, so a few byte values
  // are fixed here.
  EXPECT_EQ(encodeCp932("ｍ"), "\x82\x8D");  // full-width m, as the unit labels use it
  EXPECT_EQ(encodeCp932("ﾊ"), "\xCA");
  EXPECT_EQ(encodeCp932("･"), "\xA5");
}

TEST(Codec, StoresOtherPlatformsCharactersAsTheNearestCodePage932Form) {
  // What other platforms' Shift_JIS tables (and Linux input methods) give for a character of
  // code page 932, stored as that character and read back as it.
  struct Case {
    const char* typed;
    const char* bytes;
    const char* readBack;
  };
  // The typed character is not what comes back, yet the encoding counts as lossless, since both
  // stand for the same code. Encoding the form read back gives the same bytes, so reading and
  // saving again changes nothing more.
  const Case cases[] = {
      {"〜", "\x81\x60", "～"},  // wave dash
      {"‖", "\x81\x61", "∥"},  // double vertical line
      {"−", "\x81\x7C", "－"},  // minus sign
      {"¢", "\x81\x91", "￠"},
      {"£", "\x81\x92", "￡"},
      {"¬", "\x81\xCA", "￢"},
      {"—", "\x81\x5C", "―"},  // em dash
  };
  for (const Case& c : cases) {
    bool lossless = false;
    EXPECT_EQ(encodeCp932(c.typed, &lossless), c.bytes) << c.typed;
    EXPECT_TRUE(lossless) << c.typed;
    EXPECT_EQ(decodeCp932(c.bytes), c.readBack) << c.typed;
    EXPECT_EQ(encodeCp932(c.readBack), c.bytes) << c.readBack;
  }
  bool lossless = true;
  // A character without a code becomes one question mark, not one for each of its four UTF-8
  // bytes.
  EXPECT_EQ(encodeCp932("a𠮷b😀", &lossless), "a?b?");
  EXPECT_FALSE(lossless);
}

TEST(Codec, EncodesRunsOfAsciiAndOfWiderCharactersWhereverTheyMeetOrEnd) {
  // ASCII goes over eight bytes at a time and three-byte characters by their own path: runs
  // shorter and longer than eight, broken by a wider character at every place, and sequences
  // cut short or broken at the text's end and inside it.
  struct Case {
    std::string text;
    std::string bytes;
    bool lossless;
  };
  // A broken sequence costs one question mark, and reading resumes at the first byte that cannot
  // belong to it: E3 81 41 gives "?A", with 81 used up and 41 kept. Literals are split after some
  // escapes because \x takes every hex digit that follows, so "\xA0" joined to "def" would become
  // one oversized escape.
  const Case cases[] = {
      {"abcdefgh" "あ", "abcdefgh\x82\xA0", true},
      {"abcdefghi" "亜" "jk", "abcdefghi\x88\x9F" "jk", true},
      {"abc" "あ" "defghijklmnopqrstu", "abc\x82\xA0" "defghijklmnopqrstu", true},
      {"abcdefg", "abcdefg", true},
      {"ｱ" "abcdefgh" "ｲ", "\xB1" "abcdefgh\xB2", true},           // half-width kana: one byte
      {"§" "é" "😀" "x", "\x81\x98??x", false},                      // two bytes, none, four bytes
      {"ab\xE3\x81", "ab?", false},                                  // cut short at the end
      {"\xE3", "?", false},
      {"\xE3\x41\x42" "c", "?ABc", false},                          // broken after the lead
      {"\xE3\x81\x41" "あ", "?A\x82\xA0", false},                   // broken at the third byte
      {"\xED\xA0\x80" "a", "?a", false},                            // a surrogate
      {"\x80" "abcdefghij", "?abcdefghij", false},                  // a stray continuation byte
      {"", "", true},
  };
  for (const Case& c : cases) {
    bool lossless = !c.lossless;
    EXPECT_EQ(encodeCp932(c.text, &lossless), c.bytes) << testing::PrintToString(c.text);
    EXPECT_EQ(lossless, c.lossless) << testing::PrintToString(c.text);
    // Appending must leave the text already there alone and return the same verdict that
    // encodeCp932 gives through its pointer.
    std::string appended = "head";
    EXPECT_EQ(appendCp932(appended, c.text), c.lossless);
    EXPECT_EQ(appended, "head" + c.bytes);
  }
}

TEST(Codec, DecodesBadBytesAsReplacementAndGoesOn) {
  bool clean = true;
  // A lead byte at the end has no partner and becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
  EXPECT_EQ(decodeCp932(std::string("a\x81") , &clean), "a\xEF\xBF\xBD");
  EXPECT_FALSE(clean);
  EXPECT_EQ(decodeCp932(std::string("\xFF" "b", 2), &clean), "\xEF\xBF\xBD" "b");
}

TEST(Codec, DecodesDoubleByteCharactersOfEveryKindOfLeadByte) {
  // First and last leads, both lead ranges, the NEC rows, user-defined characters, and leads
  // that only ever begin a bad pair.
  struct Case {
    std::string bytes;
    std::string text;
    bool clean;
  };
  // In a bad pair only the lead is replaced and the second byte is read again on its own: 85 40
  // gives U+FFFD and then "@". Swallowing both would lose an ASCII character that may be real
  // text.
  const Case cases[] = {
      {"\x81\x40", "\u3000", true},                       // ideographic space, first lead
      {"\x88\x9F", "亜", true},                             // first kanji
      {"\x9F\xFC", "滌", true},                             // last code of the first lead range
      {"\xE0\x40", "漾", true},                             // first code of the second lead range
      {"\x87\x40", "①", true},                             // NEC special characters
      {"\xED\x40", "纊", true},                             // NEC-selected IBM extensions
      {"\xFC\x4B", "黑", true},                             // last character, last lead
      {"\xF0\x40", "\uE000", true},                       // user-defined area
      {"\x81\x7F", "\xEF\xBF\xBD\x7F", false},           // trail 0x7F is no trail
      {std::string("\x81\x20", 2), "\xEF\xBF\xBD ", false},  // trail below 0x40
      {"\x85\x40", "\xEF\xBF\xBD@", false},               // an unassigned row
      {"\x88\x9F\x81\x40\x88\x9F", "亜\u3000亜", true},   // a lead seen again
  };
  for (const Case& c : cases) {
    bool clean = !c.clean;
    EXPECT_EQ(decodeCp932(c.bytes, &clean), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(clean, c.clean) << testing::PrintToString(c.bytes);
  }
}

TEST(DelimitedReader, ReadsOneStreamOfItemsWhateverTheLineEnds) {
  // A line end separates items just as a comma does, but inside quotes both belong to the text.
  // Text between a closing quote and the next separator is dropped, and \r\r\n counts as one line
  // end, so no empty item follows the 7. Each read goes on where the last one stopped, hence
  // ASSERT: after one failure the later checks would mean nothing.
  DelimitedReader in("\"KVR003\",\"a,b\r\nc\",  12.5 ,-.25\r\n.5,1.5E+07\n\"x\" junk ,7\r\r\n\"\",");
  std::string t;
  double v = 0;
  ASSERT_TRUE(in.readText(t));
  EXPECT_EQ(t, "KVR003");
  ASSERT_TRUE(in.readText(t));
  EXPECT_EQ(t, "a,b\r\nc");
  ASSERT_TRUE(in.readNumber(v));
  EXPECT_EQ(v, 12.5);
  ASSERT_TRUE(in.readNumber(v));
  EXPECT_EQ(v, -0.25);
  ASSERT_TRUE(in.readNumber(v));
  EXPECT_EQ(v, 0.5);
  ASSERT_TRUE(in.readNumber(v));
  EXPECT_EQ(v, 1.5e7);
  ASSERT_TRUE(in.readText(t));
  EXPECT_EQ(t, "x");
  ASSERT_TRUE(in.readNumber(v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(in.readText(t));
  EXPECT_EQ(t, "");
  ASSERT_TRUE(in.readText(t));  // after a final comma an empty item follows
  EXPECT_EQ(t, "");
  // The empty item after the final comma is given once; then reads fail, so a loop over items
  // ends.
  EXPECT_FALSE(in.readText(t));
  EXPECT_TRUE(in.atEnd());
}

TEST(DelimitedReader, RefusesWhatIsNotANumberWhereOneBelongs) {
  // Quotes make an item a text even when it holds digits, so "\"5\"" is no number. A missing item
  // is refused as well, not taken as 0.
  for (const char* text : {"\"5\"", "", ",", "abc", "1e39"}) {
    DelimitedReader in(text);
    double v = 0;
    EXPECT_FALSE(in.readNumber(v)) << text;
  }
  DelimitedReader unclosed("\"never closed");
  std::string t;
  EXPECT_FALSE(unclosed.readText(t));
  // 40000 is above 32767 and is refused, but the item is used up, so the next call reads -5 and
  // not the same item again.
  DelimitedReader range("40000,-5");
  std::int16_t i = 0;
  EXPECT_FALSE(range.readInt16(i));
  EXPECT_TRUE(range.readInt16(i));
  EXPECT_EQ(i, -5);
}

TEST(DelimitedWriter, WritesTextsQuotedAndNumbersBare) {
  DelimitedWriter w;
  // Commas go between items only, so the first item after endLine has none before it. Line breaks
  // inside a text are kept.
  w.text("KVR003").text("二行\r\n目").integer(-1).single(30.5f).endLine().single(0.0f).text("a\"b").endLine();
  // The straight quote inside a"b would end the text early for the reader, so it is stored as a
  // curly one and counted.
  EXPECT_EQ(w.str(), "\"KVR003\",\"二行\r\n目\",-1,30.5\r\n0,\"a”b\"\r\n");
  EXPECT_EQ(w.quotesReplaced(), 1);
}

TEST(DateText, ReadsTypedDatesAndWritesBothForms) {
  struct Case {
    const char* text;
    const char* ymd;  // nullptr: not a date
  };
  // The order is year, month, day with any of the three separator styles, and leading zeros are
  // dropped when written back. The day is checked against the calendar: 29 February passes in
  // 2024, a leap year, and fails in 2023. Anything left after the day, as in "2007/4/3x", makes
  // the text no date.
  const Case cases[] = {{"2007/4/3", "2007/4/3"},   {"2007/04/03", "2007/4/3"}, {"2007-4-3", "2007/4/3"},
                        {"2007年4月3日", "2007/4/3"}, {" 2024/2/29 ", "2024/2/29"}, {"2023/2/29", nullptr},
                        {"2007/13/1", nullptr},      {"abc", nullptr},           {"", nullptr},
                        {"2007/4", nullptr},         {"2007/4/3x", nullptr}};
  for (const auto& c : cases) {
    auto d = parseDate(c.text);
    if (!c.ymd) {
      EXPECT_FALSE(d) << c.text;
      continue;
    }
    // ASSERT leaves the test here, since dereferencing an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(formatDateYmd(*d), c.ymd);
  }
  // Unlike the slash form, the ISO form pads month and day to two digits.
  EXPECT_EQ(formatDateIso(CalendarDate{2007, 4, 3}), "2007-04-03");
}

}  // namespace
}  // namespace kelvora
