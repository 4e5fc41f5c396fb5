#pragma once
// Reading and formatting numbers as the program's texts and files hold them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

// The leading decimal number of a text ("5分後" -> 5, " -.25m" -> -0.25, "1.5E+07" -> 1.5e7),
// with "." as the decimal point; 0 when the text does not begin with one. Blanks before the
// number are skipped. Never fails.
double leadingNumber(std::string_view text);

// The whole number nearest to v, halves to the even neighbour (6.5 -> 6, 7.5 -> 8, -2.5 -> -2).
double roundHalfEven(double v);

// roundHalfEven clamped into a 16-bit or 32-bit field (a NaN gives 0).
std::int16_t toInt16HalfEven(double v);
std::int32_t toInt32HalfEven(double v);

// The text of v under a number pattern: "0" a digit always shown, "#" a digit shown only when
// significant, "." the decimal point (kept even when no digit follows: 20 under "0.#" is "20."),
// ";" separates the pattern of positive values from that of negative values; other characters
// are copied. NaN is shown as 0 and an infinity as the largest single-precision value of its
// sign (never "inf" or "nan"). The value is rounded half away from zero on its exact binary value to the digits
// shown (30.125 under "0.00" is "30.13").
std::string format(double v, std::string_view pattern);

// The shortest plain decimal text ("30.5", "0", "999", "12.35", never exponent form) that reads
// back to the same single-precision value; -0 is written "0". A value no file can hold is
// written as the nearest one it can: NaN as "0", an infinity as the largest single-precision
// value of its sign, so that every written file reads back.
std::string shortestSingle(float v);

// Parses a whole item as a number: optional blanks, sign, digits with an optional point
// (".5" and "5." are accepted), an optional exponent ("1.5E+07"), optional blanks. Returns
// nothing when the item is anything else, or when it lies outside the single-precision range.
std::optional<double> parseNumberItem(std::string_view item);

// The half-width form of what a Japanese input method types into a number or a scale:
// full-width digits, "．", "，", "－" (and the minus sign "−"), "＋", "／", "Ｅ"/"ｅ" and the
// full-width blank become their ASCII forms; every other character stays as it is.
std::string halfWidthNumberText(std::string_view text);

// What a typed number box holds.
struct TypedNumber {
  enum class Kind {
    Empty,       // nothing but blanks: value 0
    Number,      // the whole text (blanks around it allowed) reads as a number: value (never -0)
    NotANumber,  // anything else: value is the text's leading number, 0 when it has none
    OutOfRange,  // a number outside the single-precision range ("1e40"): value 0, not to be stored
  };
  Kind kind = Kind::Empty;
  double value = 0;
  bool hasLeadingNumber = false;  // the text begins with a number (after blanks)
};

// Reads a typed text, in its half-width form, as a number box does (the grid's block paste
// and CSV read take a Number only: readTypedNumber in core/record/GridTable.h).
TypedNumber typedNumber(std::string_view text);

// The text of a box after leaving it: a text that reads as a number as a whole (blanks around
// it allowed, full-width digits, point and minus read as half-width) rewritten under the
// pattern; any other text, and every text under an empty pattern, as typed ("12.3456" under
// "0" is "12", "abc" stays "abc").
std::string formatOnLeaving(std::string_view text, std::string_view pattern);

// The leading number of a typed text in its half-width form ("１２．５ｍ" gives 12.5), 0 when
// it does not begin with one.
double typedLeadingNumber(std::string_view text);

}  // namespace kelvora
