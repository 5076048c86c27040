#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dates/calendar.h"

// Clock words: the shapes in which a time of day is written as one word.
namespace lumetra::dates::natural_date {

struct ClockWord {
  calendar::ClockTime time;  // hour as written (1..12 with a meridiem)
  char meridiem = '\0';      // 'a', 'p' or none
  std::optional<std::int64_t> offset_seconds;
  bool offset_malformed = false;
};

// "15:04", "3:04pm", "11:00a.m.", "15:04:05.123", "15:04:05z", "15:04:05+01:00", "10h11"; with
// `dotted` also "13.12" (after a date, where it cannot be a day and month).
std::optional<ClockWord> ClockOf(std::string_view word, bool dotted);

// Digits without separators: "0730" or "730" (hhmm), "173000" (hhmmss). Only where a time is
// expected; the grammar decides where that is.
std::optional<calendar::ClockTime> CompactClockOf(std::string_view word);

}  // namespace lumetra::dates::natural_date
