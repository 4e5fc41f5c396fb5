/*
 * Turns typed dates into year, month and day, and back into text. Parsing trims blanks, then runs
 * number and separator readers in turn over one shared position that each moves forward; the first
 * failure gives no date, and so does text left over at the end.
 */
#include "core/text/DateText.h"

#include <cstdio>

namespace kelvora {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool readInt(std::string_view s, std::size_t& i, int& out, int maxDigits) {
  std::size_t start = i;
  int v = 0;
  while (i < s.size() && isDigit(s[i]) && static_cast<int>(i - start) < maxDigits) v = v * 10 + (s[i++] - '0');
  // Reaching maxDigits with a digit still ahead is a failure, not a split: "20071/4/3" is refused
  // rather than read as 2007.
  if (i == start || (i < s.size() && isDigit(s[i]))) return false;
  out = v;
  return true;
}

bool readSeparator(std::string_view s, std::size_t& i, std::string_view kanji) {
  if (i < s.size() && (s[i] == '/' || s[i] == '-' || s[i] == '.')) {
    ++i;
    return true;
  }
  if (s.substr(i, kanji.size()) == kanji) {
    i += kanji.size();
    return true;
  }
  return false;
}

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}

}  // namespace

std::optional<CalendarDate> parseDate(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  s = s.substr(b, e - b);
  std::size_t i = 0;
  CalendarDate d;
  if (!readInt(s, i, d.year, 4) || !readSeparator(s, i, "年")) return std::nullopt;
  if (!readInt(s, i, d.month, 2)) return std::nullopt;
  if (!readSeparator(s, i, "月")) return std::nullopt;
  if (!readInt(s, i, d.day, 2)) return std::nullopt;
  // The closing 日 is optional and not tied to the earlier separators: "2007年4月3" and "2007/4/3日"
  // both pass.
  if (s.substr(i) == "日") i = s.size();
  if (i != s.size()) return std::nullopt;
  // The month range must be tested before daysInMonth, which uses the month as an array index.
  if (d.year < 100 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

std::string formatDateYmd(const CalendarDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%d/%d", d.year, d.month, d.day);
  return buf;
}

std::string formatDateIso(const CalendarDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace kelvora
