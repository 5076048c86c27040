/*
 * Converts between calendar dates with clock times, day counts from 1970 and system clock
 * instants. Adding days and finding weekdays go through the day count, and adding months through a
 * month count, so no time zone affects them; ToLocal and FromLocal are where the local zone comes
 * in. FromLocal and FromOffset both end in FromEpochSeconds, which bounds the result.
 */
#include "dates/calendar.h"

#include <algorithm>
#include <ctime>

#include "util/local_time.h"

namespace lumetra::dates::calendar {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// Saturates at the clock's range (about the years 1677 to 2262 with nanosecond ticks) instead of
// overflowing it: callers check the year range afterwards.
TimePoint FromEpochSeconds(std::int64_t secs, std::int64_t nanos) {
  // Stopping one second short of the maximum leaves room for a nanos part of under a second.
  constexpr std::int64_t kLimit =
      std::chrono::duration_cast<seconds>(system_clock::duration::max()).count() - 1;
  secs = std::clamp(secs, -kLimit, kLimit);
  return TimePoint(
      std::chrono::duration_cast<system_clock::duration>(seconds(secs) + nanoseconds(nanos)));
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; IsValid tests it before calling here.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool IsValid(const Day& day) {
  return day.year >= kMinYear && day.year <= kMaxYear && day.month >= 1 && day.month <= 12 &&
         day.day >= 1 && day.day <= DaysInMonth(day.year, day.month);
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromEpoch(const Day& d) {
  // Years run from March here, so a leap day comes last and January and February belong to the
  // year before. An era is 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4, yoe 369,
  // doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
  const std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (d.month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Day DayFromEpochDays(std::int64_t z) {
  z += 719468;
  // Negative counts are shifted before dividing, because integer division rounds toward zero and
  // an era must round down.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365: for 1970-01-01, 135080 - 92 + 3 - 0 is 134991,
  // which gives year 369 of the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return Day{year, month, day};
}

int Weekday(const Day& day) {
  // 1970-01-01 was a Thursday (3 when Monday is 0).
  const std::int64_t w = (DaysFromEpoch(day) + 3) % 7;
  // Earlier dates can leave a negative remainder: 1969-12-28 is day -4, so w is -1 and becomes 6,
  // Sunday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

Day AddDays(const Day& day, std::int64_t days) {
  return DayFromEpochDays(DaysFromEpoch(day) + days);
}

Day AddMonths(const Day& day, std::int64_t months) {
  // Counts months from year 0: 2023-01-31 plus one month gives 24277, which is month 2 of 2023,
  // and the day is then cut to 28.
  const std::int64_t index = static_cast<std::int64_t>(day.year) * 12 + (day.month - 1) + months;
  const std::int64_t year = (index >= 0 ? index : index - 11) / 12;
  Day out{static_cast<int>(year), static_cast<int>(index - year * 12) + 1, day.day};
  out.day = std::min(out.day, DaysInMonth(out.year, out.month));
  return out;
}

void ToLocal(TimePoint when, Day& day, ClockTime& time) {
  const auto since_epoch = when.time_since_epoch();
  // Rounds down, not toward zero, so nanos stays non-negative before 1970: -0.5 s becomes second
  // -1 and 500,000,000 ns.
  auto secs = std::chrono::floor<seconds>(since_epoch);
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  util::ToLocalTime(t, local);
  day = Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  time = ClockTime{local.tm_hour, local.tm_min, local.tm_sec,
                   std::chrono::duration_cast<nanoseconds>(since_epoch - secs).count()};
}

TimePoint FromLocal(const Day& day, const ClockTime& time) {
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;  // let the zone's rules decide
  const std::time_t t = std::mktime(&local);
  // mktime works in whole seconds, so the nanoseconds go around it and are added here.
  return FromEpochSeconds(static_cast<std::int64_t>(t), time.nanos);
}

TimePoint FromOffset(const Day& day, const ClockTime& time, std::int64_t offset_seconds) {
  // Clocks east of UTC are ahead, so the offset is subtracted: 1970-01-01 01:00 at offset 3600 is
  // second 0.
  const std::int64_t secs = DaysFromEpoch(day) * 86400 + time.hour * 3600 + time.minute * 60 +
                            time.second - offset_seconds;
  return FromEpochSeconds(secs, time.nanos);
}

}  // namespace lumetra::dates::calendar
