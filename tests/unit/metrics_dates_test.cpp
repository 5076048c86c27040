/*
 * Checks how date options become a start and an end instant, and which of those windows are
 * accepted. parseDate turns the from, to and relative texts into a TimeWindow; validateDate then
 * returns an error, or accepts the window and cuts an end in the future back to now. Both take the
 * current instant as an argument, so the tests can pass a fixed one and compare exact results.
 * Calendar days depend on the process's time zone, which the fixture sets to UTC before a test
 * body runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "metrics/dates.h"
#include "natural_date_fixture.h"

namespace lumetra::metrics {
namespace {

using dates::TimePoint;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// The time of day is added as plain durations to midnight UTC, so the result does not depend on
// TZ. That matters for kNow, which is computed before the fixture has set a zone.
TimePoint Utc(int year, int month, int day, int hour, int minute, int second, int millis = 0) {
  const std::chrono::sys_days date = std::chrono::year(year) /
                                     std::chrono::month(static_cast<unsigned>(month)) /
                                     std::chrono::day(static_cast<unsigned>(day));
  return TimePoint(date) + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millis);
}

// Wednesday 2024-03-13 14:30:15.250 UTC.
const TimePoint kNow = Utc(2024, 3, 13, 14, 30, 15, 250);
constexpr milliseconds kDay = hours(24);

class MetricsDatesTest : public natural_date_testing::ZoneTest {
 protected:
  // The zone is set after the base set-up, so a test starts in UTC whatever TZ the machine has. A
  // test about another calendar calls UseZone again in its body.
  void SetUp() override {
    ZoneTest::SetUp();
    UseZone(natural_date_testing::kUtc);
  }
};

// Offsets are distances back from now: minutes(30) with {} is a window from 30 minutes ago up to
// now, since {} is a zero duration.
struct WindowCase {
  std::string relative;
  milliseconds start_before_now;  // negative: after now
  milliseconds end_before_now;
};

// A negative count is not a parse error: "-5m" gives a start five minutes after now. Refusing such
// a window is left to validateDate.
TEST_F(MetricsDatesTest, RelativeDatesCountBackFromNow) {
  // The clock time 14:30:15.250 is 52,215,250 ms after midnight. So "yesterday" starts one day
  // plus that amount back and ends that amount back, while "today" ends at the coming midnight,
  // 34,184,750 ms after now, which makes its end offset negative.
  const WindowCase cases[] = {
      {"30m", minutes(30), {}},
      {"last 30m", minutes(30), {}},
      {"+30m", minutes(30), {}},
      {"5minutes", minutes(5), {}},
      {"last 5 minutes", minutes(5), {}},
      {"5 minutes", minutes(5), {}},  // none of the count rules: read by the date parser
      {"1 minute", minutes(1), {}},
      {"last 1 minute", minutes(1), {}},
      {"0m", {}, {}},
      {"-5m", -minutes(5), {}},
      {"2h", hours(2), {}},
      {"last 2h", hours(2), {}},
      {"last 2 hours", hours(2), {}},
      {"1 hour", hours(1), {}},
      {"last 1 hour", hours(1), {}},
      {"7d", 7 * kDay, {}},
      {"last 7d", 7 * kDay, {}},
      {"last 3 days", 3 * kDay, {}},
      {"1 day", kDay, {}},
      {"last 1 day", kDay, {}},
      {"last day", kDay, {}},
      // Handed to the date parser: a point after "since", else a range.
      {"since yesterday", kDay + milliseconds(52'215'250), {}},
      {"since 2 hours ago", hours(2), {}},
      {"yesterday", kDay + milliseconds(52'215'250), milliseconds(52'215'250)},
      {"today", milliseconds(52'215'250), milliseconds(52'215'250) - kDay},
      // "last week" is the 7 days up to now here (as "past week"), not the calendar week.
      {"last week", 7 * kDay, {}},
      {"now - 90 minutes to now", minutes(90), {}},
      {"since 1.5 hours ago", minutes(90), {}},
  };
  for (const WindowCase& c : cases) {
    Result<TimeWindow> window = parseDate(kNow, "", "", c.relative);
    // Without a window there is nothing to compare, so a failed parse ends the test; a wrong
    // offset below still lets the other cases run.
    ASSERT_TRUE(window.ok()) << c.relative << ": " << window.error().message();
    EXPECT_EQ(kNow - window->start, c.start_before_now) << c.relative;
    EXPECT_EQ(kNow - window->end, c.end_before_now) << c.relative;
  }
}

TEST_F(MetricsDatesTest, DaysAreCalendarDaysInLocalTime) {
  // New York changed to summer time on 2024-03-10: the last 7 calendar days are 167 hours.
  UseZone(natural_date_testing::kNewYork);
  // Now is 10:30:15 in New York at UTC-4. The same clock time seven days earlier was at UTC-5, so
  // it lies 7 * 24 - 1 = 167 hours back.
  Result<TimeWindow> spring = parseDate(kNow, "", "", "7d");
  ASSERT_TRUE(spring.ok());
  EXPECT_EQ(kNow - spring->start, hours(167));
  EXPECT_FALSE(validateDate(kNow, *spring).has_value());

  // ... and back on 2024-11-03: a week of 169 hours. The limit stretches with the calendar, so
  // the week is accepted, while a start one minute before it is still refused.
  const TimePoint november = Utc(2024, 11, 5, 15, 30, 0);
  // 15:30 UTC is 10:30 local at UTC-5; 10:30 on 29 October was still at UTC-4, thus 14:30 UTC,
  // which gives 7 * 24 + 1 = 169 hours.
  Result<TimeWindow> autumn = parseDate(november, "", "", "last 7 days");
  ASSERT_TRUE(autumn.ok());
  EXPECT_EQ(november - autumn->start, hours(169));
  EXPECT_FALSE(validateDate(november, *autumn).has_value());
  // The accepted span is seven calendar days plus one minute, so the extra second is what takes
  // this start past the limit.
  TimeWindow too_far{autumn->start - std::chrono::minutes(1) - std::chrono::seconds(1), november};
  MaybeError refused = validateDate(november, too_far);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message(), "from date should be at most 7 days back from today");
  // Hours stay exact durations.
  Result<TimeWindow> exact = parseDate(november, "", "", "168h");
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(november - exact->start, hours(168));
}

TEST_F(MetricsDatesTest, FromAndTo) {
  struct Case {
    std::string from, to;
    TimePoint start, end;
  };
  // An empty "to" means now. An empty "from" means seven days before the end, so an end of 12
  // March 12:00 starts on 5 March 12:00. With both empty the start lies one minute further back:
  // 604,860 s is 7 * 86,400 + 60.
  const Case cases[] = {
      {"2024-03-12 10:00", "2024-03-12 12:00", Utc(2024, 3, 12, 10, 0, 0),
       Utc(2024, 3, 12, 12, 0, 0)},
      {"2024-03-12 10:00", "", Utc(2024, 3, 12, 10, 0, 0), kNow},
      {"yesterday", "now", Utc(2024, 3, 12, 0, 0, 0), kNow},
      // As a point "last week" keeps its calendar meaning: last week's Monday.
      {"last week", "", Utc(2024, 3, 4, 0, 0, 0), kNow},
      // A bare time of day is its latest occurrence: 15:00 is still to come at 14:30.
      {"3pm", "", Utc(2024, 3, 12, 15, 0, 0), kNow},
      {"Tue, 12 Mar 2024 10:00:00 -0400", "now - 1 hour", Utc(2024, 3, 12, 14, 0, 0),
       kNow - hours(1)},
      {"", "2024-03-12 12:00", Utc(2024, 3, 5, 12, 0, 0), Utc(2024, 3, 12, 12, 0, 0)},
      {"", "now", kNow - 7 * kDay, kNow},
      {"", "", kNow - seconds(604'860), kNow},
  };
  for (const Case& c : cases) {
    Result<TimeWindow> window = parseDate(kNow, c.from, c.to, "");
    ASSERT_TRUE(window.ok()) << c.from << "|" << c.to << ": " << window.error().message();
    EXPECT_EQ(window->start, c.start) << c.from << "|" << c.to;
    EXPECT_EQ(window->end, c.end) << c.from << "|" << c.to;
  }
}

TEST_F(MetricsDatesTest, TextsTheParserRejects) {
  struct Case {
    std::string from, to, relative, message;
  };
  // The prefix tells which option failed. "from" is reported before "to" when both are bad, and
  // after "since" the message quotes the remaining text, "blah", without the keyword.
  const Case cases[] = {
      {"", "", "garbage",
       "error parsing date range: cannot understand \"garbage\" as a date or time range"},
      {"", "", "since blah",
       "error parsing date range: cannot understand \"blah\" as a date or time"},
      {"", "", "m", "error parsing date range: cannot understand \"m\" as a date or time range"},
      {"soon", "", "", "error parsing from date: cannot understand \"soon\" as a date or time"},
      {"soon", "later", "",
       "error parsing from date: cannot understand \"soon\" as a date or time"},
      {"yesterday", "later", "",
       "error parsing to date: cannot understand \"later\" as a date or time"},
      {"", "later", "", "error parsing to date: cannot understand \"later\" as a date or time"},
      {"2024-02-30", "", "", "error parsing from date: \"2024-02-30\" is not a valid date"},
      {"yesterday blah", "", "",
       "error parsing from date: cannot understand \"blah\" in \"yesterday blah\""},
  };
  for (const Case& c : cases) {
    Result<TimeWindow> window = parseDate(kNow, c.from, c.to, c.relative);
    ASSERT_FALSE(window.ok()) << c.relative << c.from << c.to;
    EXPECT_EQ(window.error().message(), c.message);
  }
}

TEST_F(MetricsDatesTest, ValidateRefusesOrTrimsTheWindow) {
  struct Case {
    TimePoint start, end;
    std::optional<std::string> error;
    TimePoint end_after;
  };
  const TimePoint limit = kNow - seconds(604'860);
  // The order of the checks shows where a window breaks two rules: a start that is too old is
  // reported even though the end also lies before it. The limit itself is accepted, one
  // millisecond earlier is not, and an empty window with start equal to end is valid.
  const Case cases[] = {
      {limit, kNow, std::nullopt, kNow},
      {limit - milliseconds(1), kNow, "from date should be at most 7 days back from today", kNow},
      {limit - hours(1), limit - hours(2), "from date should be at most 7 days back from today",
       limit - hours(2)},
      {kNow + milliseconds(1), kNow + hours(1), "date should be in the past", kNow + hours(1)},
      {kNow - hours(1), kNow - hours(2), "to date must be after from date", kNow - hours(2)},
      {kNow - hours(1), kNow - hours(1), std::nullopt, kNow - hours(1)},
      {kNow - hours(1), kNow + hours(5), std::nullopt, kNow},
      {kNow, kNow, std::nullopt, kNow},
  };
  for (const Case& c : cases) {
    // validateDate may change the window it is given, so each case gets a fresh one and its end is
    // compared afterwards, also when an error came back.
    TimeWindow window{c.start, c.end};
    MaybeError error = validateDate(kNow, window);
    EXPECT_EQ(error ? std::optional<std::string>(error->message()) : std::nullopt, c.error);
    EXPECT_EQ(window.end, c.end_after);
  }
}

TEST_F(MetricsDatesTest, SharedClockReadingKeepsTheDefaultWindowValid) {
  // Without any date option the window starts exactly at the limit of the check; both steps read
  // the same instant, so it always passes.
  Result<TimeWindow> window = parseDate(kNow, "", "", "");
  ASSERT_TRUE(window.ok());
  EXPECT_FALSE(validateDate(kNow, *window).has_value());
  // Huge counts mean "long ago" and are refused, never wrapped around.
  for (const char* text : {"99999999999999999999m", "99999999999h", "99999999999d"}) {
    // The first count does not fit a signed 64-bit integer. Parsing still succeeds, so the user
    // sees the message about the seven-day limit instead of one about an unreadable date.
    Result<TimeWindow> far = parseDate(kNow, "", "", text);
    ASSERT_TRUE(far.ok()) << text;
    MaybeError refused = validateDate(kNow, *far);
    ASSERT_TRUE(refused.has_value()) << text;
    EXPECT_EQ(refused->message(), "from date should be at most 7 days back from today");
  }
  // The same holds in the other direction: a huge negative count must stay in the future and not
  // wrap into the past.
  Result<TimeWindow> future = parseDate(kNow, "", "", "-99999999999d");
  ASSERT_TRUE(future.ok());
  MaybeError refused = validateDate(kNow, *future);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message(), "date should be in the past");
}

TEST(MetricsEpochSeconds, DropsTheFraction) {
  // 999 ms do not round the second up: 14:30:15.999 gives the same number as 14:30:15.
  EXPECT_EQ(EpochSeconds(Utc(2024, 3, 13, 14, 30, 15, 999)), 1710340215);
  EXPECT_EQ(EpochSeconds(Utc(1970, 1, 1, 0, 0, 0)), 0);
}

}  // namespace
}  // namespace lumetra::metrics
