// Phrases read in the zones of POSIX TZ rules, which the C library of Windows does not read.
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
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

using phrase_cases::kReference;
using phrase_cases::NaturalDatePhrasesTest;
using phrase_cases::PhraseCase;

// Each phrase read as a point, and as the start of a range.
TEST_F(NaturalDatePhrasesTest, ReadsPhrasesOfEveryKind) {
  const PhraseCase cases[] = {
      // Arithmetic from an anchor. A time of day without a date is today's unless the result
      // would come after now ("five hours after 12 pm" at 14:30 is yesterday's 17:00).
      {"now - 2 hours", "2026-12-15T12:30:15.250", nullptr},
      {"now -1 day", "2026-12-14T14:30:15.250", nullptr},
      {"-1 day", "2026-12-14T14:30:15.250", nullptr},
      {"- 1 d", "2026-12-14T14:30:15.250", nullptr},
      {"+30m", "2026-12-15T15:00:15.250", nullptr},
      {"5 minutes before now", "2026-12-15T14:25:15.250", nullptr},
      {"an hour before now", "2026-12-15T13:30:15.250", nullptr},
      {"2 hours from now", "2026-12-15T16:30:15.250", nullptr},
      {"1 hour 30 minutes ago", "2026-12-15T13:00:15.250", nullptr},
      {"yesterday -2h", "2026-12-13T22:00", "2026-12-14T11:00"},
      {"yesterday + 30m", "2026-12-14T00:30", "2026-12-14T13:30"},
      {"4pm - 3 days", "2026-12-12T16:00", "2026-12-13T05:00"},
      {"5 hours before noon", "2026-12-15T07:00", "2026-12-14T20:00"},
      {"five hours after 12 pm", "2026-12-14T17:00", "2026-12-15T06:00"},
      {"4 days before", "2026-12-11T14:30:15.250", nullptr},
      // Time stamps as logs and mails write them.
      {"13:51 EST", "2026-12-14T18:51", nullptr},  // 13:51 today in New York is still to come
      {"13:51 EDT", "2026-12-14T17:51", nullptr},
      {"13:51 CET", "2026-12-15T12:51", nullptr},
      {"13:51 AEDT", "2026-12-15T02:51", nullptr},
      {"13:51 UT", "2026-12-15T13:51", nullptr},
      {"13:51 GMT+2", "2026-12-15T11:51", nullptr},
      {"13:51 UTC+5:30", "2026-12-15T08:21", nullptr},
      {"Sun Dec 13 2026 12:00:00 GMT+0800 (CST)", "2026-12-13T04:00", nullptr},
      {"Sun, 13 Dec 2026 13:51:39 -0700", "2026-12-13T20:51:39", nullptr},
      {"Sun Dec 13 12:00:00 EDT 2026", "2026-12-13T16:00", nullptr},
      {"Sunday 13 December 2026", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"Sun 13th Dec, 2026", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"Sunday, 2026-12-13", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"13 Dec 2026 10h11", "2026-12-13T10:11", "2026-12-12T23:11"},
      {"13th December, 2026 @ 01:08 am", "2026-12-13T01:08", "2026-12-12T14:08"},
      {"@1797157800", "2026-12-13T10:30", nullptr},
      {"1797157800", "2026-12-13T10:30", nullptr},
      // Numeric dates with "-" and ".", day first; two-digit years; no year (this year); month
      // first only when day first is impossible.
      {"13-12-2026", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"13.12.2026", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"13.12.2026 13.12", "2026-12-13T13:12", "2026-12-13T02:12"},
      {"13/12/26", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"13/12", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"12/13/2026", "2026-12-13T00:00", "2026-12-12T13:00"},
      {"01/02/69", "1969-02-01T00:00", "1969-01-31T13:00"},  // 69-99: 1900s
      {"01/02/68", "2068-02-01T00:00", "2068-01-31T13:00"},  // 00-68: 2000s
      // am/pm spellings, compact times, compound days.
      {"11 a.m.", "2026-12-15T11:00", "2026-12-15T00:00"},
      {"11:00 A.M.", "2026-12-15T11:00", "2026-12-15T00:00"},
      {"(11 a.m.)", "2026-12-15T11:00", "2026-12-15T00:00"},
      {"11a", "2026-12-15T11:00", "2026-12-15T00:00"},
      {"12p", "2026-12-15T12:00", "2026-12-15T01:00"},
      {"0730am", "2026-12-15T07:30", "2026-12-14T20:30"},
      {"yesterday 1730", "2026-12-14T17:30", "2026-12-15T06:30"},
      {"yesterday 0730", "2026-12-14T07:30", "2026-12-14T20:30"},
      {"13 Dec 2026 173000", "2026-12-13T17:30", "2026-12-13T06:30"},
      {"at 1730", "2026-12-14T17:30", "2026-12-15T06:30"},
      {"2 days ago at 10am", "2026-12-13T10:00", "2026-12-13T23:00"},
      {"one day ago at 2 PM", "2026-12-14T14:00", "2026-12-15T03:00"},
      {"the day before yesterday", "2026-12-13T00:00", "2026-12-13T13:00"},
      {"the day before yesterday 16:50", "2026-12-13T16:50", "2026-12-14T05:50"},
      {"yesterday by 13:20", "2026-12-14T13:20", "2026-12-15T02:20"},
      // Numbers as words, fractions, hedges, parts of the day.
      {"nine hours ago", "2026-12-15T05:30:15.250", nullptr},
      {"six days ago", "2026-12-09T14:30:15.250", nullptr},
      {"twenty-five minutes ago", "2026-12-15T14:05:15.250", nullptr},
      {"twenty five minutes ago", "2026-12-15T14:05:15.250", nullptr},
      {"half an hour ago", "2026-12-15T14:00:15.250", nullptr},
      {"2.5 hours ago", "2026-12-15T12:00:15.250", nullptr},
      {"0,5 hours ago", "2026-12-15T14:00:15.250", nullptr},
      {"1.5 days ago", "2026-12-14T02:30:15.250", nullptr},
      {"about an hour ago", "2026-12-15T13:30:15.250", nullptr},
      {"just now", "2026-12-15T14:30:15.250", nullptr},
      {"right now", "2026-12-15T14:30:15.250", nullptr},
      {"this morning", "2026-12-15T06:00", "2026-12-15T19:00"},
      {"afternoon", "2026-12-15T12:00", "2026-12-15T01:00"},
      {"evening", "2026-12-14T18:00", "2026-12-15T07:00"},
      {"tonight", "2026-12-15T22:00", "2026-12-16T11:00"},
      {"last night", "2026-12-14T22:00", "2026-12-15T11:00"},
      {"yesterday afternoon", "2026-12-14T12:00", "2026-12-15T01:00"},
      {"eod", "2026-12-15T17:00", "2026-12-16T06:00"},
      {"yesterday end of day", "2026-12-14T17:00", "2026-12-15T06:00"},
      // A bare time of day: its latest occurrence up to now.
      {"4pm", "2026-12-14T16:00", "2026-12-15T05:00"},
      {"16:10", "2026-12-14T16:10", "2026-12-15T05:10"},
      {"14:30", "2026-12-15T14:30", "2026-12-15T03:30"},
      {"today 4pm", "2026-12-15T16:00", "2026-12-16T05:00"},  // a date given: no move
      // "last week" as a point keeps its calendar meaning: last week's Monday.
      {"last week", "2026-12-07T00:00", "2026-12-06T13:00"},
  };
  for (const char* zone : {kUtc, kSydney}) {
    UseZone(zone);
    for (const PhraseCase& c : cases) {
      const char* expected = zone == kSydney && c.in_sydney != nullptr ? c.in_sydney : c.in_utc;
      Result<TimePoint> point = ParseDatePoint(c.text, kReference);
      ASSERT_TRUE(point.ok()) << zone << " " << c.text << ": " << point.error().message();
      EXPECT_EQ(Show(*point), Show(Utc(expected))) << zone << " " << c.text;
      if (std::string(c.text) == "last week") continue;  // a range of its own, below
      Result<DateRange> range = ParseDateRange(c.text, kReference);
      ASSERT_TRUE(range.ok()) << zone << " " << c.text << ": " << range.error().message();
      EXPECT_EQ(Show(range->start), Show(Utc(expected))) << zone << " " << c.text;
    }
  }
}

struct RangeCase {
  const char* text;
  const char* in_utc;  // start, as above
  const char* in_sydney;
  milliseconds length;
};

TEST_F(NaturalDatePhrasesTest, ReadsRanges) {
  const RangeCase cases[] = {
      // A dash between two times is a range; the start takes the end's am/pm when that fits.
      {"today 3:30-5PM", "2026-12-15T15:30", "2026-12-16T04:30", minutes(90)},
      {"today 3:30 - 5PM", "2026-12-15T15:30", "2026-12-16T04:30", minutes(90)},
      {"yesterday 10:00-11:00", "2026-12-14T10:00", "2026-12-14T23:00", hours(1)},
      {"11-1pm", "2026-12-15T11:00", "2026-12-15T00:00", hours(2)},
      {"yesterday 10am-11am", "2026-12-14T10:00", "2026-12-14T23:00", hours(1)},
      // A time of day that ends a range belongs to the range's day.
      {"yesterday 22:00 to 02:00", "2026-12-14T22:00", "2026-12-15T11:00", hours(4)},
      // "last week" is the 7 days up to now, as "past week"; "previous week" the calendar week.
      {"last week", "2026-12-08T14:30:15.250", nullptr, hours(7 * 24)},
      {"previous week", "2026-12-07T00:00", "2026-12-06T13:00", hours(7 * 24)},
      {"1.5 days", "2026-12-14T02:30:15.250", nullptr, hours(36)},
      {"about 2 hours", "2026-12-15T12:30:15.250", nullptr, hours(2)},
      {"this morning", "2026-12-15T06:00", "2026-12-15T19:00", hours(6)},
      {"last night", "2026-12-14T22:00", "2026-12-15T11:00", hours(8)},
      {"now - 90 minutes to now", "2026-12-15T13:00:15.250", nullptr, minutes(90)},
      {"since 4pm", "2026-12-14T16:00", "2026-12-15T05:00", {}},  // length checked below
  };
  for (const char* zone : {kUtc, kSydney}) {
    UseZone(zone);
    for (const RangeCase& c : cases) {
      const char* expected = zone == kSydney && c.in_sydney != nullptr ? c.in_sydney : c.in_utc;
      Result<DateRange> range = ParseDateRange(c.text, kReference);
      ASSERT_TRUE(range.ok()) << zone << " " << c.text << ": " << range.error().message();
      EXPECT_EQ(Show(range->start), Show(Utc(expected))) << zone << " " << c.text;
      if (std::string(c.text).starts_with("since")) {
        EXPECT_EQ(Show(range->end()), Show(kReference)) << zone << " " << c.text;
      } else {
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(range->length).count(), c.length.count())
            << zone << " " << c.text;
      }
    }
  }
}

}  // namespace
}  // namespace lumetra::dates
