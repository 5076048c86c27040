#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dates/calendar.h"

// The vocabulary of the date parser: names, counts, units and the shapes of numeric words. The
// values come back unchecked; the grammar decides whether a date or a time of day exists.
namespace lumetra::dates::natural_date {

enum class Unit { kSecond, kMinute, kHour, kDay, kWeek, kMonth, kYear };

std::optional<int> MonthNumber(std::string_view word);    // "jan", "January", "sept." -> 1..12
std::optional<int> WeekdayNumber(std::string_view word);  // "mon", "monday" -> 0 ... "sun" -> 6
std::optional<Unit> UnitOf(std::string_view word);        // "min", "minutes", "h", "weeks", ...
bool IsOrdinalSuffix(std::string_view word);              // "st", "nd", "rd", "th"
// "am", "a.m.", "a" -> 'a'; "pm", "p.m.", "p" -> 'p'.
std::optional<char> MeridiemOf(std::string_view word);
// Words that soften a phrase without changing it: "about", "around", "just" (now), ...
bool IsHedge(std::string_view word);
// Any word the grammar knows, for naming the word of a text that is not understood.
bool IsKnownWord(std::string_view word);

// A word of `min_digits` to `max_digits` decimal digits.
std::optional<int> Digits(std::string_view word, std::size_t min_digits, std::size_t max_digits);

// A count, possibly with a fraction: whole units and millionths of a unit.
struct Quantity {
  std::int64_t whole = 0;
  std::int64_t millionths = 0;  // 0 .. 999'999
};
// "3", "2.5", "0,5" (very large counts stay very large), "a" / "an" (one), "nine", "twenty-five".
std::optional<Quantity> QuantityOf(std::string_view word);
// "twenty", "thirty", ... the tens that a units word may follow ("twenty five").
std::optional<int> TensWord(std::string_view word);
// "one" ... "nine".
std::optional<int> UnitsWord(std::string_view word);

// The fields of a numeric date: "2024-01-02", "13/12/2026", "13.12.26", "13-12-2026", "13/12".
struct NumericDateWord {
  bool year_first = false;  // yyyy-mm-dd; otherwise the first two fields are day and month
  int first = 0, second = 0;
  std::optional<int> year;  // absent: "13/12"; a two-digit year is already widened
  char separator = '/';
};
std::optional<NumericDateWord> NumericDateOf(std::string_view word);

// A Unix time in seconds: "@1797157800" (any count, "@-5" before 1970) or ten bare digits.
std::optional<std::int64_t> EpochSecondsOf(std::string_view word);

}  // namespace lumetra::dates::natural_date
