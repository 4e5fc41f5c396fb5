/*
 * Splits UTF-8 into views of one code point each and converts between such views and numbers.
 * Splitting and decoding share one sequence check, so they agree on where a character ends: a byte
 * that starts no accepted sequence becomes a character of length 1 and decodes to U+FFFD. The
 * views point into the caller's text, which must outlive them.
 */
#include "core/draw/Utf8Chars.h"

namespace kelvora {

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4;
  else return 0;
  // Tested before the loop, so a sequence cut off by the end of the text is not read past it.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::vector<std::string_view> utf8Chars(std::string_view text) {
  std::vector<std::string_view> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = sequenceLength(text, i);
    // Still moves one byte on; otherwise the loop would never end.
    if (n == 0) n = 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::uint32_t codePointOf(std::string_view c) {
  if (c.empty()) return 0xFFFD;
  const std::size_t n = sequenceLength(c, 0);
  // A view holding more than its first character is refused, not decoded in part.
  if (n == 0 || n != c.size()) return 0xFFFD;
  const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c[k])); };
  switch (n) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    // For example, E3 82 A2 gives 0x3000 | 0x80 | 0x22 = U+30A2.
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

std::uint32_t utf8CharAt(std::string_view text, std::size_t i, std::size_t& length) {
  const std::size_t n = sequenceLength(text, i);
  length = n == 0 ? 1 : n;
  if (n == 0) return 0xFFFD;
  return codePointOf(text.substr(i, n));
}

bool isHalfWidth(std::uint32_t cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F); }

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace kelvora
