// Zone arithmetic in the zones of POSIX TZ rules ("CET-1CEST,M3.5.0,M10.5.0/3"), which the C
// library of Windows does not read (it knows the United States' rules alone).
#include <gtest/gtest.h>

#include <string>

#include "dates/natural_date.h"
#include "dates_natural_date_fixture.h"

namespace lumetra::dates {
namespace {

using natural_date_testing::kBerlin;
using natural_date_testing::kNewYork;
using natural_date_testing::kUtc;
using natural_date_testing::Show;
using natural_date_testing::Utc;
using std::chrono::hours;
using std::chrono::milliseconds;

using natural_date_cases::kReference;
using natural_date_cases::NaturalDateTest;

// One text, the zone of its reader and the instant it must give. A text that brings its own offset
// ignores the zone: "2024-01-02T15:04:05Z" gives the same instant in New York as in UTC.
struct PointCase {
  const char* zone;
  const char* text;
  const char* expected;  // UTC
};

TEST_F(NaturalDateTest, ReadsOnePointInTime) {
  // The New York rows separate days from hours. Five days before 10:30:15.250 on the 13th is
  // 10:30:15.250 on the 8th, still winter time (UTC-5), so 15:30:15.250 UTC. 120 hours is an exact
  // duration and lands on 14:30:15.250 UTC. Three days back is the 10th after that night's change,
  // so the offset is the same as now.
  const PointCase cases[] = {
      {kUtc, "now", "2024-03-13T14:30:15.250"},
      {kUtc, "  NOW ", "2024-03-13T14:30:15.250"},
      {kUtc, "today", "2024-03-13T00:00:00"},
      {kUtc, "Yesterday", "2024-03-12T00:00:00"},
      {kUtc, "tomorrow", "2024-03-14T00:00:00"},
      // Exact durations and calendar counts.
      {kUtc, "2 hours ago", "2024-03-13T12:30:15.250"},
      {kUtc, "90 minutes ago", "2024-03-13T13:00:15.250"},
      {kUtc, "30s ago", "2024-03-13T14:29:45.250"},
      {kUtc, "3 days ago", "2024-03-10T14:30:15.250"},
      {kUtc, "2 weeks ago", "2024-02-28T14:30:15.250"},
      {kUtc, "a week ago", "2024-03-06T14:30:15.250"},
      {kUtc, "1 month ago", "2024-02-13T14:30:15.250"},
      {kUtc, "in 2 days", "2024-03-15T14:30:15.250"},
      // Weekdays around Wednesday the 13th.
      {kUtc, "monday", "2024-03-11T00:00:00"},
      {kUtc, "wednesday", "2024-03-13T00:00:00"},
      {kUtc, "last wednesday", "2024-03-06T00:00:00"},
      {kUtc, "last friday", "2024-03-08T00:00:00"},
      {kUtc, "fri", "2024-03-08T00:00:00"},
      {kUtc, "next monday", "2024-03-18T00:00:00"},
      {kUtc, "this friday", "2024-03-15T00:00:00"},
      // Periods stand for their first instant.
      {kUtc, "last week", "2024-03-04T00:00:00"},
      {kUtc, "this week", "2024-03-11T00:00:00"},
      {kUtc, "last month", "2024-02-01T00:00:00"},
      {kUtc, "this month", "2024-03-01T00:00:00"},
      // ISO 8601 / RFC 3339 and numeric dates.
      {kUtc, "2024-01-02", "2024-01-02T00:00:00"},
      {kUtc, "2024-01-02T15:04:05Z", "2024-01-02T15:04:05"},
      {kUtc, "2024-01-02T15:04:05+01:00", "2024-01-02T14:04:05"},
      {kUtc, "2024-01-02t15:04:05.123-0500", "2024-01-02T20:04:05.123"},
      {kUtc, "2024-01-02T15:04", "2024-01-02T15:04:00"},
      {kUtc, "2024-01-02 15:04", "2024-01-02T15:04:00"},
      {kUtc, "2024-01-02 15:04:05", "2024-01-02T15:04:05"},
      {kUtc, "2024-01-02 15:04 +02:00", "2024-01-02T13:04:00"},
      {kUtc, "2024/01/02", "2024-01-02T00:00:00"},
      {kUtc, "02/01/2024", "2024-01-02T00:00:00"},
      // Month names.
      {kUtc, "Jan 2 2024", "2024-01-02T00:00:00"},
      {kUtc, "Jan 2, 2024", "2024-01-02T00:00:00"},
      {kUtc, "2 January 2024 15:04", "2024-01-02T15:04:00"},
      {kUtc, "January 2nd 2024 3pm", "2024-01-02T15:00:00"},
      {kUtc, "2nd of feb", "2024-02-02T00:00:00"},
      {kUtc, "sept. 9", "2024-09-09T00:00:00"},
      // Times of day, alone (the latest occurrence up to now) or with a date.
      {kUtc, "3pm", "2024-03-12T15:00:00"},
      {kUtc, "3 PM", "2024-03-12T15:00:00"},
      {kUtc, "12am", "2024-03-13T00:00:00"},
      {kUtc, "12pm", "2024-03-13T12:00:00"},
      {kUtc, "9:30am", "2024-03-13T09:30:00"},
      {kUtc, "15:04", "2024-03-12T15:04:00"},
      {kUtc, "14:30", "2024-03-13T14:30:00"},
      {kUtc, "noon", "2024-03-13T12:00:00"},
      {kUtc, "midnight", "2024-03-13T00:00:00"},
      {kUtc, "yesterday at noon", "2024-03-12T12:00:00"},
      {kUtc, "yesterday 3pm", "2024-03-12T15:00:00"},
      {kUtc, "3pm yesterday", "2024-03-12T15:00:00"},
      {kUtc, "friday 9:30 am", "2024-03-08T09:30:00"},
      // Local time across the change to summer time in New York (Sunday 2024-03-10).
      {kNewYork, "today", "2024-03-13T04:00:00"},
      {kNewYork, "3 days ago", "2024-03-10T14:30:15.250"},
      {kNewYork, "5 days ago", "2024-03-08T15:30:15.250"},
      {kNewYork, "120 hours ago", "2024-03-08T14:30:15.250"},
      {kNewYork, "yesterday 3pm", "2024-03-12T19:00:00"},
      {kNewYork, "2024-01-02 15:04", "2024-01-02T20:04:00"},
      {kNewYork, "2024-07-02 15:04", "2024-07-02T19:04:00"},
      {kNewYork, "2024-01-02T15:04:05Z", "2024-01-02T15:04:05"},
      {kBerlin, "today", "2024-03-12T23:00:00"},
      {kBerlin, "2024-07-01 12:00", "2024-07-01T10:00:00"},
  };
  for (const PointCase& c : cases) {
    // The parser is given only the text and the reference, so the zone must be set before the
    // call, and for each row because the table mixes zones.
    UseZone(c.zone);
    Result<TimePoint> parsed = ParseDatePoint(c.text, kReference);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message();
    // The expected text goes through Utc and Show as well, so that "2024-03-13T00:00:00" and a
    // result printed with milliseconds compare in the same form.
    EXPECT_EQ(Show(*parsed), Show(Utc(c.expected))) << c.zone << " " << c.text;
  }
}

// A range is checked by its start and its length, so its end follows from the two. Texts that name
// an instant, such as "now", have length zero.
struct RangeCase {
  const char* zone;
  const char* text;
  const char* start;  // UTC
  milliseconds length;
};

TEST_F(NaturalDateTest, ReadsRanges) {
  // Exactly 24 hours, which is not the length of every local day: the Berlin rows need 23 hours
  // for 2024-03-31 and 25 for 2024-10-27.
  constexpr milliseconds kDay = hours(24);
  // A range that ends in a day includes that day: "monday to wednesday" runs from the 11th to the
  // start of the 14th, three days. One that ends in a time stops there, so "10:00 until noon" is
  // two hours. "since monday" ends at the reference: two days and 14:30:15.250, which is
  // 52,215,250 ms. In New York "last week" starts at the same local time seven days earlier,
  // 15:30:15.250 UTC, which leaves 168 - 1 = 167 hours.
  const RangeCase cases[] = {
      {kUtc, "now", "2024-03-13T14:30:15.250", milliseconds(0)},
      {kUtc, "2 hours ago", "2024-03-13T12:30:15.250", milliseconds(0)},
      {kUtc, "today", "2024-03-13T00:00:00", kDay},
      {kUtc, "yesterday", "2024-03-12T00:00:00", kDay},
      {kUtc, "2024-01-02", "2024-01-02T00:00:00", kDay},
      {kUtc, "last week", "2024-03-06T14:30:15.250", 7 * kDay},  // as "past week"
      {kUtc, "previous week", "2024-03-04T00:00:00", 7 * kDay},
      {kUtc, "this week", "2024-03-11T00:00:00", 7 * kDay},
      {kUtc, "last month", "2024-02-01T00:00:00", 29 * kDay},
      {kUtc, "this month", "2024-03-01T00:00:00", 31 * kDay},
      {kUtc, "next month", "2024-04-01T00:00:00", 30 * kDay},
      {kUtc, "January 2024", "2024-01-01T00:00:00", 31 * kDay},
      {kUtc, "from monday to wednesday", "2024-03-11T00:00:00", 3 * kDay},
      {kUtc, "monday to wednesday", "2024-03-11T00:00:00", 3 * kDay},
      {kUtc, "from 2024-01-02 10:00 to 2024-01-02 12:30", "2024-01-02T10:00:00",
       milliseconds(9'000'000)},
      {kUtc, "10:00 until noon", "2024-03-13T10:00:00", hours(2)},
      {kUtc, "between jan 1 2024 and jan 3 2024", "2024-01-01T00:00:00", 3 * kDay},
      {kUtc, "since monday", "2024-03-11T00:00:00", 2 * kDay + milliseconds(52'215'250)},
      {kUtc, "last 3 hours", "2024-03-13T11:30:15.250", hours(3)},
      {kUtc, "3 hours", "2024-03-13T11:30:15.250", hours(3)},
      {kUtc, "5 minutes", "2024-03-13T14:25:15.250", std::chrono::minutes(5)},
      {kUtc, "last hour", "2024-03-13T13:30:15.250", hours(1)},
      {kUtc, "last day", "2024-03-12T14:30:15.250", kDay},
      {kUtc, "past 2 days", "2024-03-11T14:30:15.250", 2 * kDay},
      {kUtc, "past week", "2024-03-06T14:30:15.250", 7 * kDay},
      {kUtc, "last 2 weeks", "2024-02-28T14:30:15.250", 14 * kDay},
      // A week and days that cross the change to summer time in New York: 167 and 23 hours.
      {kNewYork, "last week", "2024-03-06T15:30:15.250", hours(167)},
      {kNewYork, "previous week", "2024-03-04T05:00:00", hours(167)},
      {kNewYork, "this week", "2024-03-11T04:00:00", 7 * kDay},
      {kNewYork, "sunday", "2024-03-10T05:00:00", hours(23)},
      {kNewYork, "past week", "2024-03-06T15:30:15.250", hours(167)},
      {kNewYork, "yesterday to now", "2024-03-12T04:00:00", kDay + milliseconds(37'815'250)},
      {kBerlin, "2024-03-31", "2024-03-30T23:00:00", hours(23)},
      {kBerlin, "2024-10-27", "2024-10-26T22:00:00", hours(25)},
  };
  for (const RangeCase& c : cases) {
    UseZone(c.zone);
    Result<DateRange> parsed = ParseDateRange(c.text, kReference);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message();
    EXPECT_EQ(Show(parsed->start), Show(Utc(c.start))) << c.zone << " " << c.text;
    // Both sides are plain counts of milliseconds, so a failure prints two numbers.
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(parsed->length).count(), c.length.count())
        << c.zone << " " << c.text;
  }
}

TEST_F(NaturalDateTest, CalendarDaysKeepTheLocalClockTimeAcrossDaylightSaving) {
  UseZone(kBerlin);
  // Monday 2024-10-28 12:00 CET; a week earlier it was 12:00 CEST, 7 days and 1 hour before.
  const TimePoint monday = Utc("2024-10-28T11:00:00.500");
  // Noon on the 21st is at UTC+2, so 10:00 UTC; going back 7 * 24 hours would give 11:00 UTC
  // instead. The half second must survive the trip through local time.
  EXPECT_EQ(Show(AddCalendarDays(monday, -7)), "2024-10-21T10:00:00.500Z");
  EXPECT_EQ(Show(AddCalendarDays(monday, 0)), Show(monday));
  UseZone(kUtc);
  // One day before 1 March is the 29th because 2024 is a leap year.
  EXPECT_EQ(Show(AddCalendarDays(Utc("2024-03-01T08:00:00"), -1)), "2024-02-29T08:00:00.000Z");
  // Counts beyond the limit stop there instead of wrapping around.
  EXPECT_LT(AddCalendarDays(kReference, -1'000'000'000), Utc("1900-01-01T00:00:00"));
  // A billion days is over two million years. The test asks only that the result stays on the
  // right side of the reference and far from it, so the exact limit may change within these
  // bounds.
  EXPECT_GT(AddCalendarDays(kReference, 1'000'000'000), Utc("2200-01-01T00:00:00"));
  // From a late reference the count reaches past the clock's range: it stops at its end.
  const TimePoint late = Utc("2100-01-01T00:00:00");
  // 73,200 days are about 200 years, which would lead to 2300. A signed 64-bit count of
  // nanoseconds from 1970 ends in April 2262, so a result past January 2262 shows that the sum
  // stopped there; a wrapped one would lie in the past.
  EXPECT_GT(AddCalendarDays(late, 73'200), Utc("2262-01-01T00:00:00"));
  // The same at the other end: the count would lead to about 1500, but nanoseconds reach back only
  // to September 1677.
  EXPECT_LT(AddCalendarDays(Utc("1700-01-01T00:00:00"), -73'200), Utc("1678-01-01T00:00:00"));
}

}  // namespace
}  // namespace lumetra::dates
