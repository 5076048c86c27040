#pragma once

#include <cstdint>

#include "dates/natural_date.h"

// Calendar arithmetic behind the date parser: proleptic Gregorian days and the local time zone.
namespace lumetra::dates::calendar {

struct Day {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const Day&, const Day&) = default;
};

struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t nanos = 0;
};

// Years the parser accepts: instants of the system clock cover them safely.
inline constexpr int kMinYear = 1700;
inline constexpr int kMaxYear = 2200;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValid(const Day& day);

std::int64_t DaysFromEpoch(const Day& day);  // 1970-01-01 is 0
Day DayFromEpochDays(std::int64_t days);
// Monday 0 ... Sunday 6.
int Weekday(const Day& day);
Day AddDays(const Day& day, std::int64_t days);
// The same day of the month `months` later, or the month's last day when it is shorter.
Day AddMonths(const Day& day, std::int64_t months);

// The local date and clock time of an instant.
void ToLocal(TimePoint when, Day& day, ClockTime& time);
// The instant of a local date and clock time. A clock time that a daylight-saving change skips
// or repeats is resolved by the C library's mktime.
TimePoint FromLocal(const Day& day, const ClockTime& time);
// The instant of a date and clock time at a fixed offset east of UTC.
TimePoint FromOffset(const Day& day, const ClockTime& time, std::int64_t offset_seconds);

}  // namespace lumetra::dates::calendar
