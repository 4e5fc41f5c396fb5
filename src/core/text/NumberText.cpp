#include "core/text/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the longest prefix of s that is a decimal number (0 if none).
std::size_t numberPrefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) { ++i; ++digits; }
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    std::size_t frac = 0;
    while (j < s.size() && isDigit(s[j])) { ++j; ++frac; }
    if (digits + frac > 0) i = j;
    digits += frac;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp = 0;
    while (j < s.size() && isDigit(s[j])) { ++j; ++exp; }
    if (exp > 0) i = j;
  }
  return i;
}

double parsePrefix(std::string_view s, std::size_t len) {
  const std::string_view text = s.substr(0, len);
  if (text.empty()) return 0.0;
  // from_chars rejects a leading "+"; strtod is locale-dependent, so keep to from_chars.
  const char* first = text.data();
  if (*first == '+') ++first;
  double v = 0;
  auto res = std::from_chars(first, text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as 0.
    const bool neg = *first == '-';
    std::size_t e = text.find_first_of("eE");
    const bool bigExp = e != std::string_view::npos && (e + 1 >= text.size() || text[e + 1] != '-');
    if (bigExp) return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return 0.0;
  }
  return v;
}

struct Section {
  std::string_view prefix;  // literal text before the first digit placeholder
  std::string_view suffix;  // literal text after the last placeholder
  int intMin = 0;           // "0"s before the point
  int fracMin = 0;          // "0"s after the point
  int fracMax = 0;          // "0"s and "#"s after the point
  bool point = false;
};

// The parts of one section of a pattern, as views into the pattern.
Section parseSection(std::string_view p) {
  Section s;
  std::size_t i = 0;
  while (i < p.size() && p[i] != '0' && p[i] != '#' && p[i] != '.') ++i;
  s.prefix = p.substr(0, i);
  while (i < p.size() && (p[i] == '0' || p[i] == '#')) {
    if (p[i] == '0') ++s.intMin;
    ++i;
  }
  if (i < p.size() && p[i] == '.') {
    s.point = true;
    ++i;
    while (i < p.size() && (p[i] == '0' || p[i] == '#')) {
      if (p[i] == '0') ++s.fracMin;
      ++s.fracMax;
      ++i;
    }
  }
  s.suffix = p.substr(i);
  return s;
}

// The rounded digits of a value ("12.35", "0", "100000"): in a buffer of their own when they
// are short, as they are for every value below 10^20 shown with up to 20 decimals; in a string
// for the long expansions of huge values or of many decimals.
class RoundedText {
 public:
  static constexpr std::size_t kCapacity = 64;
  std::string_view view() const {
    return onHeap_ ? std::string_view(heap_) : std::string_view(small_ + first_, size_);
  }
  char* buffer() { return small_; }
  char* bufferEnd() { return small_ + kCapacity; }
  // The text is small_[first, last).
  void setRange(const char* first, const char* last) {
    first_ = static_cast<std::size_t>(first - small_);
    size_ = static_cast<std::size_t>(last - first);
    onHeap_ = false;
  }
  void setText(std::string text) {
    heap_ = std::move(text);
    onHeap_ = true;
  }

 private:
  char small_[kCapacity];
  std::size_t first_ = 0;
  std::size_t size_ = 0;
  bool onHeap_ = false;
  std::string heap_;
};

// Writes the whole number n shifted right by `decimals` places (1235 and 2 give "12.35", 5 and
// 2 give "0.05", 7 and 0 give "7") so that it ends at `end`, which has 22 + decimals characters
// before it; returns where it begins.
char* placeDecimals(char* end, std::uint64_t n, int decimals) {
  char* p = end;
  if (decimals > 0) {
    for (int k = 0; k < decimals; ++k) {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return p;
}

// printf's "%.*f" of a >= 0: its digits are the exact binary value correctly rounded, ties to even.
void printfFixed(double a, int decimals, RoundedText& out) {
  if (decimals <= 20 && std::fabs(a) < 1e20) {
    // The common case without a heap buffer: the same digits as printf's.
    char* first = out.buffer();
    const auto r = std::to_chars(first, first + RoundedText::kCapacity, a, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
      out.setRange(first, r.ptr);
      return;
    }
  }
  std::vector<char> buf(static_cast<std::size_t>(decimals) + 340);
  int n = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, a);
  if (n < 0) {
    out.setText("0");
    return;
  }
  out.setText(std::string(buf.data(), static_cast<std::size_t>(n)));
}

std::string printfFixed(double a, int decimals) {
  RoundedText text;
  printfFixed(a, decimals, text);
  return std::string(text.view());
}

// Adds one unit in the last place of a non-negative decimal text ("2.49" -> "2.50", "9.9" -> "10.0").
void incrementLastDigit(std::string& text) {
  for (int k = static_cast<int>(text.size()) - 1; k >= 0; --k) {
    if (text[k] == '.') continue;
    if (text[k] == '9') { text[k] = '0'; continue; }
    ++text[k];
    return;
  }
  text.insert(text.begin(), '1');
}

// Digits of a >= 0 rounded half away from zero to `decimals` places (0..4) by whole numbers, exact
// on the binary value: a = m / 2^k with m of at most 53 bits, so a * 10^decimals = m * 10^decimals / 2^k,
// whose quotient rounded up from a remainder of half the divisor or more is the rounded value.
// False for a value of 10^15 or of 2^52 / 10^decimals or more, where twice the scaled value
// may not be a whole double and the way below is kept. Most of the program's numbers (the data sheet's and
// the record sheet's) go this way: no decimal expansion is made.
bool roundedByWholeNumbers(double a, int decimals, RoundedText& out) {
  static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000};
  static constexpr double kTwoTo52 = 4503599627370496.0;
  static constexpr double kLimits[] = {kTwoTo52 / 1, kTwoTo52 / 10, kTwoTo52 / 100, kTwoTo52 / 1000, kTwoTo52 / 10000};
  if (decimals < 0 || decimals > 4 || !(a >= 0.0) || !(a < 1e15) || !(a < kLimits[decimals])) return false;
  // a = m / 2^k from its bits: a normal value's 52 stored bits under its leading 1, a subnormal's
  // alone; k > 0, as a < 2^52.
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const auto biased = static_cast<int>(bits >> 52);  // the sign bit is 0
  const std::uint64_t stored = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? stored : stored | (std::uint64_t{1} << 52);
  const int k = biased == 0 ? 1074 : 1075 - biased;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowers[decimals];
  std::uint64_t q = 0;
  if (k < 128) {
    q = static_cast<std::uint64_t>(scaled >> k);
    const unsigned __int128 remainder = scaled - (static_cast<unsigned __int128>(q) << k);
    if (remainder >= (static_cast<unsigned __int128>(1) << (k - 1))) ++q;
  }  // else a * 10^decimals is below 2^-60: it rounds to 0
  out.setRange(placeDecimals(out.bufferEnd(), q, decimals), out.bufferEnd());
  return true;
}

// Digits of a >= 0 rounded half away from zero to `decimals` places, exact on the binary value.
// printf rounds the exact binary value correctly but takes ties to even; a tie is a value whose
// exact product with 2 × 10^decimals is an odd whole number.
void roundedDigits(double a, int decimals, RoundedText& out) {
  if (roundedByWholeNumbers(a, decimals, out)) return;
  if (decimals <= 15 && a < 1e15) {
    double scale = 2.0;
    for (int k = 0; k < decimals; ++k) scale *= 10.0;
    const double y = a * scale;
    const bool exact = std::fma(a, scale, -y) == 0.0;
    if (!exact || std::floor(y) != y || std::fmod(y, 2.0) != 1.0) return printfFixed(a, decimals, out);
    // A tie: the rounded value is the whole number (y + 1) / 2 shifted back by the decimals; an
    // odd whole double is below 2^53, so the half fits 64 bits.
    out.setRange(placeDecimals(out.bufferEnd(), static_cast<std::uint64_t>((y + 1.0) / 2.0), decimals), out.bufferEnd());
    return;
  }
  // Very large values or many decimals: decide the tie on the full exact expansion. No double
  // has more than 1074 decimals, so beyond them there is no tie.
  const std::string full = printfFixed(a, 1100);
  const std::size_t dot = full.find('.');
  const std::size_t next = dot + static_cast<std::size_t>(decimals) + 1;
  const bool tie = next < full.size() && full[next] == '5' && full.find_first_not_of('0', next + 1) == std::string::npos;
  if (!tie) return printfFixed(a, decimals, out);
  std::string text = full.substr(0, decimals > 0 ? dot + 1 + static_cast<std::size_t>(decimals) : dot);
  incrementLastDigit(text);
  out.setText(std::move(text));
}

// True when rounded digits are all zeros ("0", "0.00").
bool isZero(std::string_view digits) {
  for (const char c : digits)
    if (c != '0' && c != '.') return false;
  return true;
}

// Copies text to p; returns the end of the copy.
char* put(char* p, std::string_view text) {
  for (const char c : text) *p++ = c;
  return p;
}

// The text of rounded digits under a section, after `sign`, built in one piece.
std::string applySection(std::string_view digits, const Section& s, std::string_view sign) {
  std::size_t dot = 0;
  while (dot < digits.size() && digits[dot] != '.') ++dot;
  std::string_view intPart = digits.substr(0, dot);
  std::string_view fracPart = dot < digits.size() ? digits.substr(dot + 1) : std::string_view();
  // Optional fraction digits drop when they are trailing zeros.
  while (static_cast<int>(fracPart.size()) > s.fracMin && !fracPart.empty() && fracPart.back() == '0') fracPart.remove_suffix(1);
  // Integer digits: "0"s set the minimum; a value below 1 shows no integer digit under "#".
  while (!intPart.empty() && intPart.front() == '0') intPart.remove_prefix(1);
  const auto intMin = static_cast<std::size_t>(s.intMin);
  const std::size_t pad = intPart.size() < intMin ? intMin - intPart.size() : 0;
  std::string out(sign.size() + s.prefix.size() + pad + intPart.size() + (s.point ? 1 + fracPart.size() : 0) + s.suffix.size(), '0');
  char* p = put(put(out.data(), sign), s.prefix) + pad;  // the padding is the string's own '0's
  p = put(p, intPart);
  if (s.point) {
    *p++ = '.';
    p = put(p, fracPart);
  }
  put(p, s.suffix);
  return out;
}

std::string applySection(double a, const Section& s, std::string_view sign) {
  RoundedText digits;
  roundedDigits(a, s.fracMax, digits);
  return applySection(digits.view(), s, sign);
}

}  // namespace

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::string_view rest = text.substr(i);
  std::size_t len = numberPrefix(rest);
  if (len == 0) return 0.0;
  return parsePrefix(rest, len);
}

double roundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  return std::nearbyint(v);  // default rounding mode: to nearest, ties to even
}

std::int16_t toInt16HalfEven(double v) {
  if (std::isnan(v)) return 0;
  double r = roundHalfEven(v);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  return static_cast<std::int16_t>(r);
}

std::int32_t toInt32HalfEven(double v) {
  if (std::isnan(v)) return 0;
  double r = roundHalfEven(v);
  if (r < -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (r > 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

std::string format(double v, std::string_view pattern) {
  if (std::isnan(v) || v == 0) v = 0;  // a negated zero (the depth or level 0 shown negated) has no sign
  // An overflowed single-precision field shows its largest value, which reads back as a number.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  if (std::isinf(v)) v = v > 0 ? kFloatMax : -kFloatMax;
  std::size_t semi = 0;  // pattern.find(';') without a library call for a pattern of a few characters
  while (semi < pattern.size() && pattern[semi] != ';') ++semi;
  if (semi == pattern.size()) semi = std::string_view::npos;
  const Section pos = parseSection(pattern.substr(0, semi));
  if (v < 0) {
    const double a = -v;
    const bool ownSection = semi != std::string_view::npos;
    const Section neg = ownSection ? parseSection(pattern.substr(semi + 1)) : pos;
    RoundedText digits;
    roundedDigits(a, neg.fracMax, digits);
    // A negative value shown as zero is shown as the zero of the positive section, unsigned.
    if (isZero(digits.view())) return applySection(0.0, pos, {});
    return applySection(digits.view(), neg, ownSection ? std::string_view() : std::string_view("-"));
  }
  return applySection(v, pos, {});
}

std::string shortestSingle(float v) {
  if (v == 0.0f || std::isnan(v)) return "0";
  if (std::isinf(v)) v = v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

std::optional<double> parseNumberItem(std::string_view item) {
  std::size_t b = 0, e = item.size();
  while (b < e && isBlank(item[b])) ++b;
  while (e > b && isBlank(item[e - 1])) --e;
  std::string_view core = item.substr(b, e - b);
  if (core.empty()) return std::nullopt;
  std::size_t len = numberPrefix(core);
  if (len != core.size()) return std::nullopt;
  double v = parsePrefix(core, len);
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return v;
}

std::string halfWidthNumberText(std::string_view text) {
  // Full-width forms U+FF01..U+FF5E are ASCII + 0xFEE0; in UTF-8 EF BC 81..EF BD 9E.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (i + 2 < text.size() && b(0) == 0xEF && (b(1) == 0xBC || b(1) == 0xBD) && b(2) >= 0x80 && b(2) <= 0xBF) {
      const unsigned code = 0xFF00u + ((b(1) - 0xBCu) << 6) + (b(2) - 0x80u);
      const char ascii = static_cast<char>(code - 0xFEE0u);
      const bool numeric = (ascii >= '0' && ascii <= '9') || ascii == '.' || ascii == ',' || ascii == '-' ||
                           ascii == '+' || ascii == '/' || ascii == 'E' || ascii == 'e';
      if (code >= 0xFF01u && code <= 0xFF5Eu && numeric) {
        out += ascii;
        i += 3;
        continue;
      }
    }
    if (i + 2 < text.size() && b(0) == 0xE2 && b(1) == 0x88 && b(2) == 0x92) {  // U+2212 minus sign
      out += '-';
      i += 3;
      continue;
    }
    if (i + 2 < text.size() && b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) {  // U+3000 ideographic blank
      out += ' ';
      i += 3;
      continue;
    }
    out += text[i];
    ++i;
  }
  return out;
}

TypedNumber typedNumber(std::string_view text) {
  const std::string half = halfWidthNumberText(text);
  TypedNumber t;
  std::size_t b = 0;
  while (b < half.size() && isBlank(half[b])) ++b;
  if (b == half.size()) return t;
  const std::string_view rest = std::string_view(half).substr(b);
  t.hasLeadingNumber = numberPrefix(rest) > 0;
  if (const auto v = parseNumberItem(half)) {
    t.kind = TypedNumber::Kind::Number;
    t.value = *v + 0.0;  // -0 is 0
    if (t.value == 0) t.value = 0;
    return t;
  }
  const double lead = leadingNumber(half);
  if (!std::isfinite(lead) || std::fabs(lead) > static_cast<double>(std::numeric_limits<float>::max())) {
    t.kind = TypedNumber::Kind::OutOfRange;
    return t;
  }
  t.kind = TypedNumber::Kind::NotANumber;
  t.value = lead == 0 ? 0 : lead;
  return t;
}

std::string formatOnLeaving(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return std::string(text);
  // A number typed with a Japanese input method ("０．０４０") reads as its half-width form.
  const auto v = parseNumberItem(halfWidthNumberText(text));
  return v ? format(*v, pattern) : std::string(text);
}

double typedLeadingNumber(std::string_view text) { return leadingNumber(halfWidthNumberText(text)); }

}  // namespace kelvora
