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
// are copied. The value is rounded half away from zero on its exact binary value to the digits
// shown (30.125 under "0.00" is "30.13").
std::string format(double v, std::string_view pattern);

// The shortest plain decimal text ("30.5", "0", "999", "12.35", never exponent form) that reads
// back to the same single-precision value; -0 is written "0".
std::string shortestSingle(float v);

// Parses a whole item as a number: optional blanks, sign, digits with an optional point
// (".5" and "5." are accepted), an optional exponent ("1.5E+07"), optional blanks. Returns
// nothing when the item is anything else, or when it lies outside the single-precision range.
std::optional<double> parseNumberItem(std::string_view item);

// The text of a box after leaving it: a text that reads as a number as a whole (blanks around
// it allowed) rewritten under the pattern; any other text, and every text under an empty
// pattern, as typed ("12.3456" under "0" is "12", "abc" stays "abc").
std::string formatOnLeaving(std::string_view text, std::string_view pattern);

}  // namespace kelvora
