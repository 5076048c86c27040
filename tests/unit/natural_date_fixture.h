// Instants written as text and a test fixture that sets the process's time zone (TZ) and puts
// it back. Shared by the util_natural_date*_test.cpp and metrics_dates_test.cpp files.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "support/scoped_time_zone.h"

namespace lumetra::natural_date_testing {

using TimePoint = std::chrono::system_clock::time_point;

// "2024-03-13T14:30:15.250" (seconds and milliseconds optional) read as UTC.
inline TimePoint Utc(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
  const int read = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &year, &month, &day, &hour,
                               &minute, &second, &millis);
  EXPECT_GE(read, 5) << text;
  const std::chrono::sys_days date = std::chrono::year(year) /
                                     std::chrono::month(static_cast<unsigned>(month)) /
                                     std::chrono::day(static_cast<unsigned>(day));
  return TimePoint(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
         std::chrono::seconds(second) + std::chrono::milliseconds(millis);
}

// An instant in UTC to the millisecond: "2024-03-13T14:30:15.250Z".
inline std::string Show(TimePoint t) {
  using std::chrono::milliseconds;
  const auto since = std::chrono::floor<milliseconds>(t);
  const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(since);
  const std::chrono::year_month_day ymd(date);
  const std::chrono::hh_mm_ss<milliseconds> clock(since - date);
  char buffer[64];
  std::snprintf(
      buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return buffer;
}

// Zone rules written out, so the tests do not depend on the system's zone database.
inline constexpr const char* kUtc = "UTC0";
inline constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";       // from 2nd Sunday of March
inline constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";    // last Sundays, Mar/Oct
inline constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";  // summer time Oct to Apr

class ZoneTest : public ::testing::Test {
 protected:
  static void UseZone(const char* tz) { testsupport::ScopedTimeZone::Use(tz); }

 private:
  testsupport::ScopedTimeZone saved_;
};

}  // namespace lumetra::natural_date_testing
