// Phrases as people write and paste them, read at one fixed instant in UTC and in a zone that is
// in summer time then (Sydney, AEDT = UTC+11, in December).
#include <gtest/gtest.h>

#include <string>

#include "dates/natural_date.h"
#include "dates_phrases_fixture.h"

namespace lumetra::dates {
namespace {

using natural_date_testing::kSydney;
using natural_date_testing::kUtc;
using natural_date_testing::Show;
using natural_date_testing::Utc;
using std::chrono::minutes;

using phrase_cases::kReference;
using phrase_cases::NaturalDatePhrasesTest;

// The documented table of zone abbreviations, each after a date and a time.
TEST_F(NaturalDatePhrasesTest, ZoneAbbreviationsHaveTheirDocumentedOffsets) {
  UseZone(kSydney);
  struct ZoneCase {
    const char* name;
    int minutes_east;
  };
  const ZoneCase cases[] = {
      {"UT", 0},      {"UTC", 0},    {"GMT", 0},    {"Z", 0},      {"WET", 0},    {"WEST", 60},
      {"BST", 60},    {"CET", 60},   {"CEST", 120}, {"EET", 120},  {"EEST", 180}, {"MSK", 180},
      {"NST", -210},  {"NDT", -150}, {"ADT", -180}, {"EST", -300}, {"EDT", -240}, {"CST", -360},
      {"CDT", -300},  {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}, {"AKST", -540},
      {"AKDT", -480}, {"HST", -600}, {"SGT", 480},  {"HKT", 480},  {"AWST", 480}, {"JST", 540},
      {"KST", 540},   {"ACST", 570}, {"ACDT", 630}, {"AEST", 600}, {"AEDT", 660}, {"NZST", 720},
      {"NZDT", 780},
  };
  const TimePoint noon_utc = Utc("2026-12-13T12:00");
  for (const ZoneCase& c : cases) {
    const std::string text = std::string("2026-12-13 12:00 ") + c.name;
    Result<TimePoint> point = ParseDatePoint(text, kReference);
    ASSERT_TRUE(point.ok()) << text << ": " << point.error().message();
    EXPECT_EQ(Show(*point), Show(noon_utc - minutes(c.minutes_east))) << text;
  }
}

struct ErrorCase {
  const char* text;
  const char* message;  // the same for a point and a range unless `range_message` is given
  const char* range_message = nullptr;
};

TEST_F(NaturalDatePhrasesTest, RefusesWithTheReason) {
  UseZone(kUtc);
  const ErrorCase cases[] = {
      // The part that was not understood is named.
      {"yesterday blah", "cannot understand \"blah\" in \"yesterday blah\""},
      {"yesterday monday", "cannot understand \"monday\" in \"yesterday monday\""},
      {"1.5 days", "cannot understand \"1.5 days\" as a date or time", ""},
      {"today 3:30-5PM", "cannot understand \"-5PM\" in \"today 3:30-5PM\"", ""},
      // Month first only for the last 7 days: otherwise the error says what it would be.
      {"12/25/2026",
       "\"12/25/2026\" cannot be day/month (there is no month 25), and read month first it is in "
       "the future"},
      {"11/25/2026",
       "\"11/25/2026\" cannot be day/month (there is no month 25), and read month first it is "
       "more than 7 days ago"},
      {"32/13/2026", "\"32/13/2026\" is not a valid date"},
      {"31.02.2026", "\"31.02.2026\" is not a valid date"},
      // A weekday that contradicts the date, a zone name with two meanings.
      {"Monday 13 December 2026",
       "\"Monday 13 December 2026\" names the wrong weekday: 2026-12-13 is a Sunday"},
      {"13:51 IST",
       "\"IST\" names more than one time zone: write its offset instead, such as +05:30"},
      {"0.5 months ago",
       "\"0.5 months ago\" has a fraction of a month or a year: use days or weeks"},
      {"@99999999999", "\"@99999999999\" is out of range (years 1700 to 2200)"},
      {"13:00 +25:00", "cannot understand \"+25:00\" in \"13:00 +25:00\""},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 "
       "34 35 36 37 38 39 40 41",
       "a date or time has at most 40 words"},
  };
  for (const ErrorCase& c : cases) {
    Result<TimePoint> point = ParseDatePoint(c.text, kReference);
    ASSERT_FALSE(point.ok()) << c.text;
    EXPECT_EQ(point.error().message(), c.message) << c.text;
    if (c.range_message != nullptr && std::string(c.range_message).empty()) continue;  // a range
    Result<DateRange> range = ParseDateRange(c.text, kReference);
    ASSERT_FALSE(range.ok()) << c.text;
    EXPECT_EQ(range.error().message(), c.range_message ? c.range_message : c.message) << c.text;
  }
}

}  // namespace
}  // namespace lumetra::dates
