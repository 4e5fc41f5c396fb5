#include "core/text/Codec.h"

#include <array>
#include <cstdint>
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

  // Appends the code of c; false when code page 932 has none.
  bool append(char32_t c, std::string& out) const {
    if (c >= 0x10000) return false;
    const std::uint16_t code = codes_[c];
    if (code == 0 && c != 0) return false;
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return true;
  }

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

std::string encodeCp932(std::string_view utf8, bool* lossless) {
  const EncodeTable& table = encodeTable();
  std::string out;
  out.reserve(utf8.size());
  bool ok = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      // A run of ASCII goes over as it is.
      std::size_t end = i + 1;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
      out.append(utf8.data() + i, end - i);
      i = end;
      continue;
    }
    char32_t c = 0;
    if (!decodeUtf8(utf8, i, c) || !table.append(c, out)) {
      out += '?';
      ok = false;
    }
  }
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
