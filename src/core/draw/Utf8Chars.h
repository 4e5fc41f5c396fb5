#pragma once
// Characters of UTF-8 text, for drawing that places text character by character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The text split into its characters (one code point each). A byte that does not begin a
// well-formed sequence is a character of its own, so damaged text still splits.
std::vector<std::string_view> utf8Chars(std::string_view text);

// The code point of one character as utf8Chars gives it (U+FFFD for a malformed one).
std::uint32_t codePointOf(std::string_view character);

// The code point of the character utf8Chars gives at byte i of the text (i below its size),
// with in `length` the bytes it takes: the split without a list of the characters made.
std::uint32_t utf8CharAt(std::string_view text, std::size_t i, std::size_t& length);

// Appends the UTF-8 form of the code point.
void appendUtf8(std::string& out, char32_t c);

// True for characters that the Japanese fonts draw half as wide as a kanji: ASCII and the
// half-width katakana U+FF61..U+FF9F (the single-byte characters of code page 932).
bool isHalfWidth(std::uint32_t codePoint);

}  // namespace kelvora
