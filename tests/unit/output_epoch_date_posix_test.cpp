#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "output/printer.h"
#include "support/scoped_time_zone.h"

namespace lumetra::output {
namespace {

using testsupport::ScopedTimeZone;

constexpr const char* kLayout = "%d/%m/%Y %H:%M";

// What the C library writes for the same instant and layout.
std::string Strftime(std::int64_t millis, const char* layout) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[256];
  return std::string(text, std::strftime(text, sizeof text, layout, &local));
}

// The layouts of listings are written without strftime; the text is the same, for every field
// and around the years where four digits stop being enough.
TEST(EpochDate, WritesWhatStrftimeWrites) {
  const char* const layouts[] = {kLayout,     "%Y.%m.%d %H:%M:%S", "%H%M%S%d%m%Y", "at %S s",
                                 "%b %e, %Y", "100%% %Y",          "%Y%"};
  const std::int64_t instants[] = {0,
                                   -1000,
                                   1703513159999,
                                   951782400000,      // 29/02/2000
                                   -30610224000000,   // 01/01/1000
                                   -30610224001000,   // a second before: year 999
                                   253402300799000,   // 31/12/9999 23:59:59 UTC
                                   253402300800000,   // year 10000
                                   -62198755200000};  // year -1
  for (const char* zone : {"UTC", "Asia/Kolkata", "America/New_York"}) {
    ScopedTimeZone scoped(zone);
    for (const char* layout : layouts) {
      for (const std::int64_t millis : instants) {
        EXPECT_EQ(ConvertEpochToDateFormated(millis, layout), Strftime(millis, layout))
            << zone << " " << layout << " " << millis;
      }
    }
  }
}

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
