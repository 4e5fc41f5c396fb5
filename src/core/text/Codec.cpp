#include "core/text/Codec.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/draw/Utf8Chars.h"

namespace kelvora {
namespace {

#include "core/text/Cp932Table.inc"

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the UTF-8 sequence that starts with lead byte b (1 for a stray byte).
std::size_t utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t n = utf8Length(b);
  if (n == 1 && b >= 0x80) { ++i; return false; }
  if (i + n > s.size()) { i = s.size(); return false; }
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) { i += k; return false; }
    c = (c << 6) | (t & 0x3F);
  }
  i += n;
  cp = c;
  return true;
}

// Row of kCp932Pairs for each lead byte, -1 where the byte begins no double-byte character.
constexpr std::array<std::int8_t, 256> kRowOfLead = [] {
  std::array<std::int8_t, 256> rows{};
  rows.fill(-1);
  for (std::size_t k = 0; k < std::size(kCp932Leads); ++k) rows[kCp932Leads[k]] = static_cast<std::int8_t>(k);
  return rows;
}();

char16_t pairCharacter(unsigned char lead, unsigned char trail) {
  const int row = kRowOfLead[lead];
  if (row < 0 || trail < 0x40) return 0;
  return kCp932Pairs[row][trail - 0x40];
}

// The encoding of every character of the basic plane: 0 = none, a value up to 0xFF = that
// single byte, else lead << 8 | trail. Built once from the decoding table.
class EncodeTable {
 public:
  EncodeTable() : codes_(0x10000, 0) {
    for (unsigned b = 0; b < 0x80; ++b) codes_[b] = static_cast<std::uint16_t>(b);
    for (unsigned b = 0x80; b < 0x100; ++b)
      if (const char16_t c = kCp932Single[b - 0x80]; c != 0 && codes_[c] == 0) codes_[c] = static_cast<std::uint16_t>(b);
    // NEC's copies of the IBM extensions (lead bytes 0xED, 0xEE) yield to the IBM codes.
    for (const bool necCopies : {false, true}) {
      for (std::size_t k = 0; k < std::size(kCp932Leads); ++k) {
        const unsigned lead = kCp932Leads[k];
        if ((lead == 0xED || lead == 0xEE) != necCopies) continue;
        for (unsigned trail = 0x40; trail < 0x100; ++trail)
          if (const char16_t c = kCp932Pairs[k][trail - 0x40]; c != 0 && codes_[c] == 0)
            codes_[c] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    for (const Cp932Encoding& e : kCp932EncodingExceptions)
      codes_[e.character] = e.length == 0 ? 0
                            : e.length == 1 ? e.bytes[0]
                                            : static_cast<std::uint16_t>(e.bytes[0] << 8 | e.bytes[1]);
  }

  // The code of c: 0 when code page 932 has none (and for NUL, whose code is 0).
  std::uint16_t code(char32_t c) const { return c < 0x10000 ? codes_[c] : 0; }
  const std::uint16_t* codes() const { return codes_.data(); }

 private:
  std::vector<std::uint16_t> codes_;
};

const EncodeTable& encodeTable() {
  static const EncodeTable table;
  return table;
}

}  // namespace

std::string decodeCp932(std::string_view bytes, bool* clean) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  bool ok = true;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (const char16_t c = kCp932Single[b - 0x80]; c != 0) {
      appendUtf8(out, c);
      ++i;
      continue;
    }
    if (i + 1 < bytes.size()) {
      if (const char16_t c = pairCharacter(b, static_cast<unsigned char>(bytes[i + 1])); c != 0) {
        appendUtf8(out, c);
        i += 2;
        continue;
      }
    }
    out += kReplacement;
    ok = false;
    ++i;
  }
  if (clean) *clean = ok;
  return out;
}

bool appendCp932(std::string& out, std::string_view utf8) {
  const std::uint16_t* const codes = encodeTable().codes();
  // No character takes more bytes in code page 932 than in UTF-8, and what is not UTF-8 takes
  // one "?" for one or more bytes: the bytes fit in the text's length.
  const std::size_t start = out.size();
  out.resize(start + utf8.size());
  char* p = out.data() + start;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  bool ok = true;
  std::size_t i = 0;
  auto put = [&p](std::uint16_t code) {
    if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
    *p++ = static_cast<char>(code & 0xFF);
  };
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      // A run of ASCII goes over as it is, eight bytes at a time while it lasts.
      while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ull) break;
        std::memcpy(p, &w, 8);
        p += 8;
        i += 8;
      }
      while (i < n && s[i] < 0x80) *p++ = static_cast<char>(s[i++]);
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      // Three bytes: kana, kanji and most symbols.
      const char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(s[i + 1] & 0x3F) << 6) |
                         (s[i + 2] & 0x3F);
      i += 3;
      const std::uint16_t code = codes[c];
      if (code == 0 && c != 0) {
        *p++ = '?';
        ok = false;
      } else {
        put(code);
      }
      continue;
    }
    char32_t c = 0;
    if (!decodeUtf8(utf8, i, c)) {
      *p++ = '?';
      ok = false;
      continue;
    }
    const std::uint16_t code = encodeTable().code(c);
    if (code == 0 && c != 0) {
      *p++ = '?';
      ok = false;
    } else {
      put(code);
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return ok;
}

std::string encodeCp932(std::string_view utf8, bool* lossless) {
  std::string out;
  const bool ok = appendCp932(out, utf8);
  if (lossless) *lossless = ok;
  return out;
}

bool cp932Holds(std::string_view utf8) {
  bool lossless = true;
  encodeCp932(utf8, &lossless);
  return lossless;
}

bool validUtf8(std::string_view bytes) {
  Utf8Check check;
  check.feed(bytes);
  return check.valid();
}

}  // namespace kelvora
