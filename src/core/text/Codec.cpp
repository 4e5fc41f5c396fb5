#include "core/text/Codec.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "core/draw/Utf8Chars.h"

namespace kelvora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the UTF-8 sequence that starts with lead byte b (1 for a stray byte).
std::size_t utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// Code points that other platforms' Shift_JIS tables give for code page 932 characters.
// Text typed on Linux arrives with these; they are stored as the code page 932 character.
char32_t nearestCp932(char32_t c) {
  switch (c) {
    case 0x301C: return 0xFF5E;  // 〜 wave dash -> ～
    case 0x2016: return 0x2225;  // ‖ -> ∥
    case 0x2212: return 0xFF0D;  // − minus -> －
    case 0x00A2: return 0xFFE0;  // ¢
    case 0x00A3: return 0xFFE1;  // £
    case 0x00AC: return 0xFFE2;  // ¬
    case 0x2014: return 0x2015;  // — -> ―
    default: return c;
  }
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

#ifndef _WIN32
// One converter per direction, opened on first use and kept for the run (one thread).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one unit; returns false when the converter cannot take it.
  bool convert(const char* in, std::size_t inLen, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* src = const_cast<char*>(in);
    char* dst = buf;
    std::size_t srcLeft = inLen;
    std::size_t dstLeft = sizeof buf;
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& toUtf8() {
  static Converter c("UTF-8", "CP932");
  return c;
}
Converter& toCp932() {
  static Converter c("CP932", "UTF-8");
  return c;
}
#endif

bool convertUnitToUtf8(const char* in, std::size_t len, std::string& out) {
#ifdef _WIN32
  wchar_t w[4];
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in, static_cast<int>(len), w, 4);
  if (n <= 0) return false;
  char u[16];
  int m = WideCharToMultiByte(CP_UTF8, 0, w, n, u, sizeof u, nullptr, nullptr);
  if (m <= 0) return false;
  out.assign(u, static_cast<std::size_t>(m));
  return true;
#else
  return toUtf8().convert(in, len, out);
#endif
}

// The UTF-8 of one code page 932 character, at most three bytes (every character of code
// page 932 lies in the Basic Multilingual Plane); length 0 = not a character.
struct Utf8Unit {
  char bytes[3] = {};
  std::uint8_t length = 0;
};

// The decoding table: the single bytes at once (128 system conversions), the double-byte
// characters one lead byte at a time, when a text first uses that lead byte. A small file
// uses a few leads and pays for those only; the whole table is 60 rows of 192 conversions.
class DecodeTable {
 public:
  DecodeTable() {
    for (int b = 0; b < 256; ++b) {
      const char in[1] = {static_cast<char>(b)};
      std::string out;
      if (b >= 0x80 && convertUnitToUtf8(in, 1, out) && out.size() <= 3) {
        single_[b].length = static_cast<std::uint8_t>(out.size());
        std::memcpy(single_[b].bytes, out.data(), out.size());
      } else if (b >= 0x81) {
        isLead_[b] = true;
      }
    }
  }

  const Utf8Unit& single(unsigned char b) const { return single_[b]; }
  bool isLead(unsigned char b) const { return isLead_[b]; }

  ~DecodeTable() {
    for (auto& row : rows_) delete[] row.load(std::memory_order_relaxed);
  }
  DecodeTable(const DecodeTable&) = delete;
  DecodeTable& operator=(const DecodeTable&) = delete;

  // The character of lead byte `lead` (a lead byte) and trail byte `trail`.
  const Utf8Unit& pair(unsigned char lead, unsigned char trail) {
    const Utf8Unit* row = rows_[lead - 0x80].load(std::memory_order_acquire);
    return (row ? row : fillRow(lead))[trail];
  }

 private:
  const Utf8Unit* fillRow(unsigned char lead) {
    const std::lock_guard<std::mutex> lock(fillMutex_);
    if (const Utf8Unit* done = rows_[lead - 0x80].load(std::memory_order_acquire)) return done;
    auto* row = new Utf8Unit[256];
    for (int trail = 0x40; trail < 0x100; ++trail) {
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string out;
      if (convertUnitToUtf8(in, 2, out) && out.size() <= 3) {
        row[trail].length = static_cast<std::uint8_t>(out.size());
        std::memcpy(row[trail].bytes, out.data(), out.size());
      }
    }
    rows_[lead - 0x80].store(row, std::memory_order_release);
    return row;
  }

  Utf8Unit single_[256];
  bool isLead_[256] = {};
  std::atomic<const Utf8Unit*> rows_[128] = {};  // filled once, kept for the run
  std::mutex fillMutex_;
};

DecodeTable& decodeTable() {
  static DecodeTable table;
  return table;
}

bool encodeCharUncached(char32_t c, std::string& out) {
  std::string u;
  appendUtf8(u, nearestCp932(c));
#ifdef _WIN32
  wchar_t w[4];
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, u.data(), static_cast<int>(u.size()), w, 4);
  if (n <= 0) return false;
  char b[8];
  BOOL lossy = FALSE;
  int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w, n, b, sizeof b, nullptr, &lossy);
  if (m <= 0 || lossy) return false;
  out.append(b, static_cast<std::size_t>(m));
  return true;
#else
  return toCp932().convert(u.data(), u.size(), out);
#endif
}

// The system converter is asked once per character; long texts repeat few characters. The
// characters of the basic plane are looked up in a table indexed by the character (a code
// page 932 character is at most two bytes), the rare others in a map. Safe from several
// threads: an entry is one atomic word (0 not asked yet, else 1 | length << 8 | bytes << 16),
// and the converter and the map are used under a lock.
bool encodeChar(char32_t c, std::string& out) {
  static std::atomic<std::uint32_t> plane[0x10000];
  static std::mutex mutex;
  if (c < 0x10000) {
    std::uint32_t e = plane[c].load(std::memory_order_acquire);
    if (e == 0) {
      std::string bytes;
      bool ok;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ok = encodeCharUncached(c, bytes) && !bytes.empty() && bytes.size() <= 2;
      }
      e = 1;
      if (ok) {
        e |= static_cast<std::uint32_t>(bytes.size()) << 8;
        for (std::size_t k = 0; k < bytes.size(); ++k)
          e |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << (16 + 8 * k);
      }
      plane[c].store(e, std::memory_order_release);
    }
    const std::uint32_t length = (e >> 8) & 0xFF;
    if (length == 0) return false;
    out += static_cast<char>((e >> 16) & 0xFF);
    if (length == 2) out += static_cast<char>((e >> 24) & 0xFF);
    return true;
  }
  const std::lock_guard<std::mutex> lock(mutex);
  static std::unordered_map<char32_t, std::string> cache;  // "" = not representable
  auto it = cache.find(c);
  if (it == cache.end()) {
    std::string bytes;
    if (!encodeCharUncached(c, bytes)) bytes.clear();
    it = cache.emplace(c, std::move(bytes)).first;
  }
  if (it->second.empty()) return false;
  out += it->second;
  return true;
}

}  // namespace

std::string decodeCp932(std::string_view bytes, bool* clean) {
  DecodeTable& t = decodeTable();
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
    if (const Utf8Unit& u = t.single(b); u.length != 0) {
      out.append(u.bytes, u.length);
      ++i;
      continue;
    }
    if (t.isLead(b) && i + 1 < bytes.size()) {
      if (const Utf8Unit& u = t.pair(b, static_cast<unsigned char>(bytes[i + 1])); u.length != 0) {
        out.append(u.bytes, u.length);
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
    if (!decodeUtf8(utf8, i, c) || !encodeChar(c, out)) {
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

}  // namespace kelvora
