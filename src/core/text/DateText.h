#pragma once
// Dates as the program holds them: a typed text that reads as a date is kept as "yyyy/m/d".

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Reads a typed date: year, month and day separated by "/", "-" or "." ("2007/4/3",
// "2007-04-03"), or written with 年, 月, 日 ("2007年4月3日"); blanks around it are allowed.
// The day must exist in that month (leap years counted). Nothing when the text is not a date.
std::optional<CalendarDate> parseDate(std::string_view text);

// The date under the pattern "yyyy/m/d": four-digit year, month and day without leading zeros.
std::string formatDateYmd(const CalendarDate& d);

// The date as "YYYY-MM-DD", zero-padded.
std::string formatDateIso(const CalendarDate& d);

}  // namespace kelvora
