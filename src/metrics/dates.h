#pragma once

#include <cstdint>
#include <string>

#include "dates/natural_date.h"
#include "util/error.h"

// The time window of a metrics report, from the command's date options.
namespace lumetra::metrics {

struct TimeWindow {
  dates::TimePoint start;
  dates::TimePoint end;
};

// How far back a window may start: 7 days and 1 minute, exactly.
inline constexpr std::chrono::seconds kLongestLookBack{604'860};

// The window of the options, with `now` (the run's one reading of the clock) as the reference of
// every rule: a relative date ("30m", "last 2 hours", "7d", "since monday", "yesterday", ...),
// else from and to, else the last 7 days and 1 minute. Errors: "error parsing from date: ...",
// "error parsing to date: ...", "error parsing date range: ...".
Result<TimeWindow> parseDate(dates::TimePoint now, const std::string& from, const std::string& to,
                             const std::string& relative_date);

// Refuses a window that starts more than 7 days and 1 minute before `now`, starts after `now`
// or ends before it starts; an end after `now` becomes `now`.
MaybeError validateDate(dates::TimePoint now, TimeWindow& window);

// Whole seconds since the epoch, the fraction dropped.
std::int64_t EpochSeconds(dates::TimePoint when);

}  // namespace lumetra::metrics
