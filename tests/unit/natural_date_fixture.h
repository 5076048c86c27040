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
  std::tm tm{};
  int millis = 0;
  const int read = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &tm.tm_year, &tm.tm_mon,
                               &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis);
  EXPECT_GE(read, 5) << text;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return std::chrono::system_clock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(millis);
}

// An instant in UTC to the millisecond: "2024-03-13T14:30:15.250Z".
inline std::string Show(TimePoint t) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const auto since = t.time_since_epoch();
  const std::time_t secs = std::chrono::floor<seconds>(since).count();
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  const auto ms = std::chrono::duration_cast<milliseconds>(since - seconds(secs)).count();
  return std::string(buffer) + "." + std::to_string(1000 + ms).substr(1) + "Z";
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
