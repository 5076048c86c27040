/*
 * Checks the messages with which ParseDatePoint and ParseDateRange refuse a text. Each row is read
 * as a point, which must fail, and then as a range unless the row says that the range is readable.
 * The messages are compared word for word, so a change of wording in the parser has to be made
 * here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "dates/natural_date.h"
#include "dates_natural_date_fixture.h"

namespace lumetra::dates {
namespace {

using natural_date_testing::kUtc;

using natural_date_cases::kReference;
using natural_date_cases::NaturalDateTest;

// At least one of the two messages must be given, since the point's falls back to the range's.
struct ErrorCase {
  const char* text;
  const char* point_error;  // nullptr: the same as for ranges
  // nullptr: the text is a good range, so only the point is checked.
  const char* range_error;
};

TEST_F(NaturalDateTest, NamesTheTextItCannotRead) {
  UseZone(kUtc);
  // The two readers can fail at different places. In "wednesday to monday" the point reader takes
  // "wednesday" and names the rest, while the range reader understands both ends and finds that
  // Monday the 11th comes before Wednesday the 13th.
  const ErrorCase cases[] = {
      {"blah", "cannot understand \"blah\" as a date or time",
       "cannot understand \"blah\" as a date or time range"},
      {"", "cannot understand \"\" as a date or time",
       "cannot understand \"\" as a date or time range"},
      {"2024-02-30", nullptr, "\"2024-02-30\" is not a valid date"},
      {"Feb 30 2024", nullptr, "\"Feb 30 2024\" is not a valid date"},
      {"25:00", nullptr, "\"25:00\" is not a valid time of day"},
      {"13pm", nullptr, "\"13pm\" is not a valid time of day"},
      {"0001-01-01", nullptr, "\"0001-01-01\" is out of range (years 1700 to 2200)"},
      {"2024-01-02T15:04:05+25:00", nullptr,
       "\"15:04:05+25:00\" has a time zone offset that is not +hh:mm, +hhmm or +hh"},
      {"99999999999 years ago", nullptr, "\"99999999999 years ago\" is too far from now"},
      {"from monday to Blah", "cannot understand \"Blah\" in \"from monday to Blah\"",
       "cannot understand \"Blah\" as a date or time"},
      {"wednesday to monday", "cannot understand \"to monday\" in \"wednesday to monday\"",
       "the range \"wednesday to monday\" ends before it starts"},
      {"from yesterday", nullptr, "cannot understand \"from\" in \"from yesterday\""},
      {"since", "cannot understand \"since\" as a date or time",
       "cannot understand \"since\" as a date or time range"},
      {"last 3 hours", "cannot understand \"last 3 hours\" as a date or time", nullptr},
  };
  for (const ErrorCase& c : cases) {
    Result<TimePoint> point = ParseDatePoint(c.text, kReference);
    ASSERT_FALSE(point.ok()) << c.text;
    EXPECT_EQ(point.error().message(), c.point_error ? c.point_error : c.range_error) << c.text;
    if (c.range_error != nullptr) {
      Result<DateRange> range = ParseDateRange(c.text, kReference);
      ASSERT_FALSE(range.ok()) << c.text;
      EXPECT_EQ(range.error().message(), c.range_error) << c.text;
    }
  }
}

}  // namespace
}  // namespace lumetra::dates
