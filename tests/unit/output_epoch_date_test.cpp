/*
 * Checks that instants in milliseconds are written as local date and time. The zone comes from the
 * process-wide TZ variable, so a ScopedTimeZone must be alive during each conversion.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "output/printer.h"

namespace lumetra::output {
namespace {

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The value is copied into a string because setenv may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ; changing the variable alone need not do so.
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty means TZ was not set, which the destructor restores by removing the variable.
  std::optional<std::string> previous_;
};

constexpr const char* kLayout = "%d/%m/%Y %H:%M";

TEST(EpochDate, LocalTimeInTheZoneOfTheComputer) {
  struct Case {
    const char* zone;
    std::int64_t millis;
    std::string text;
  };
  const Case cases[] = {
      {"UTC", 1703513100000, "25/12/2023 14:05"},
      {"UTC", 1703513100999, "25/12/2023 14:05"},
      {"UTC", 1703513159999, "25/12/2023 14:05"},
      {"UTC", 0, "01/01/1970 00:00"},
      // Toward zero: -999 ms is second 0, -1000 ms is the second before.
      {"UTC", -999, "01/01/1970 00:00"},
      {"UTC", -60000, "31/12/1969 23:59"},
      {"Asia/Tokyo", 1703513100999, "25/12/2023 23:05"},
      {"America/New_York", 1703513100999, "25/12/2023 09:05"},
      {"America/New_York", 1688306700000, "02/07/2023 10:05"},  // summer time
      {"UTC+03:00", 1703513100000, "25/12/2023 11:05"},         // POSIX sign: 3 h west
  };
  for (const Case& c : cases) {
    // Created inside the loop, so TZ is put back before the next case.
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(ConvertEpochToDateFormated(c.millis, kLayout), c.text) << c.zone << " " << c.millis;
  }
}

TEST(EpochDate, OtherLayouts) {
  ScopedTimeZone zone("UTC");
  EXPECT_EQ(ConvertEpochToDateFormated(1703513100000, "%Y-%m-%dT%H:%M:%S"), "2023-12-25T14:05:00");
  EXPECT_EQ(ConvertEpochToDateFormated(1703513100000, ""), "");
}

}  // namespace
}  // namespace lumetra::output
