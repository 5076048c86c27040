#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "util/natural_date_calendar.h"

// The vocabulary of the date parser: names, counts, units and the shapes of numeric words. The
// values come back unchecked; the grammar decides whether a date or a time of day exists.
namespace lumetra::util::natural_date {

enum class Unit { kSecond, kMinute, kHour, kDay, kWeek, kMonth, kYear };

std::optional<int> MonthNumber(std::string_view word);    // "jan", "January", "sept." -> 1..12
std::optional<int> WeekdayNumber(std::string_view word);  // "mon", "monday" -> 0 ... "sun" -> 6
std::optional<Unit> UnitOf(std::string_view word);        // "min", "minutes", "h", "weeks", ...
bool IsOrdinalSuffix(std::string_view word);              // "st", "nd", "rd", "th"

// A word of `min_digits` to `max_digits` decimal digits.
std::optional<int> Digits(std::string_view word, std::size_t min_digits, std::size_t max_digits);
// A count: decimal digits (very large counts stay very large) or "a" / "an" for one.
std::optional<std::int64_t> Count(std::string_view word);

// "2024-01-02", "2024/01/02" or "02/01/2024" (day first), fields not yet checked.
std::optional<calendar::Day> NumericDate(std::string_view word);

// A clock word: "15:04", "3:04pm", "15:04:05.123", "15:04:05z", "15:04:05+01:00".
struct ClockWord {
  calendar::ClockTime time;  // hour as written (1..12 with a meridiem)
  char meridiem = '\0';      // 'a', 'p' or none
  std::optional<std::int64_t> offset_seconds;
  bool offset_malformed = false;
};
std::optional<ClockWord> ClockOf(std::string_view word);
// A zone word on its own: "z", "utc", "gmt", "+01:00", "-0500", "+01".
std::optional<std::int64_t> OffsetOf(std::string_view word);

}  // namespace lumetra::util::natural_date
