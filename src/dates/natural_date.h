#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "util/error.h"

// Reading dates and times written the way people write them ("yesterday", "last friday 3pm",
// "2 hours ago", "now - 2 hours", "Sun, 13 Dec 2026 13:51:39 -0700", "13.12.2026", "from monday
// to wednesday"), relative to a reference instant and in the process's local time zone (TZ,
// through the C library). Errors name the part of the text that was not understood.
namespace lumetra::dates {

using TimePoint = std::chrono::system_clock::time_point;

// A span of time: where it starts and how long it lasts (zero for a single instant).
struct DateRange {
  TimePoint start;
  std::chrono::system_clock::duration length{};
  TimePoint end() const { return start + length; }
};

// One point in time. "now" is the reference itself; a text naming a whole day, week, month or
// year stands for its first instant ("yesterday" is yesterday at 00:00 local time). A time of day
// without a date ("4pm", "afternoon") is its latest occurrence up to the reference.
Result<TimePoint> ParseDatePoint(std::string_view text, TimePoint reference);

// A range. A day-only text is that whole day, "last week" / "past week" the 7 days up to the
// reference ("previous week" the Monday-to-Monday week), "from X to Y" / "X to Y" /
// "between X and Y" / "3:30-5pm" the span from X to the end of Y, "since X" the span from X to
// the reference, "past 3 days" / "last 3 hours" / "1.5 days" the span of that length that ends
// at the reference. A single instant is a range of length zero.
Result<DateRange> ParseDateRange(std::string_view text, TimePoint reference);

// The same local clock time `days` calendar dates later (negative: earlier); across a change of
// daylight-saving time the distance is not a multiple of 24 hours. `days` is limited to about
// 200 years either way (larger counts stop there).
TimePoint AddCalendarDays(TimePoint when, std::int64_t days);

}  // namespace lumetra::dates
