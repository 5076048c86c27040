/*
 * Turns the date options into a start and an end instant, then checks them against the allowed
 * look-back. A relative date takes precedence over from and to; RelativeWindow tries the short
 * counts first, then a since phrase, then the general range parser. parseDate applies no limit
 * itself and can return a start in the future, so validateDate has to follow, with the same now.
 */
#include "metrics/dates.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace lumetra::metrics {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Counts further back than this all mean "long ago" (and are refused the same way); stopping
// there keeps the instants inside the clock's range.
constexpr std::int64_t kFarDays = 200 * 366;

// An optional "+" or "-" followed by decimal digits and nothing else.
std::optional<std::int64_t> Number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at every digit keeps the value at 105,408,000 or less (73,200 days in minutes), so
    // the multiplication by 10 cannot overflow however many digits follow. The rest of the text is
    // still checked for non-digits.
    value = std::min<std::int64_t>(value * 10 + (c - '0'), kFarDays * 24 * 60);
  }
  return negative ? -value : value;
}

std::string_view TrimPrefix(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

std::string_view TrimSuffix(std::string_view text, std::string_view suffix) {
  if (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

TimeWindow MinutesBack(dates::TimePoint now, std::int64_t n) {
  return {now - minutes(n), now};
}

TimeWindow HoursBack(dates::TimePoint now, std::int64_t n) {
  // Number caps at a count of minutes, which taken as hours would reach 60 times too far, so the
  // count is cut again to 1,756,800 hours in either direction.
  n = std::clamp(n, -kFarDays * 24, kFarDays * 24);
  return {now - hours(n), now};
}

// Steps by calendar days, so one day across a clock change may be 23 or 25 hours long, where 24 in
// HoursBack is exact.
TimeWindow DaysBack(dates::TimePoint now, std::int64_t n) {
  return {dates::AddCalendarDays(now, -n), now};
}

// Rules 1 to 10: counts of minutes, hours or days back from now.
std::optional<TimeWindow> CountBack(dates::TimePoint now, std::string_view text) {
  const bool last = text.starts_with("last ");
  std::optional<std::int64_t> n;
  // Both "last 30m" and "30m" leave "30". A negative count passes too: "-5m" starts five minutes
  // after now, which validateDate refuses. When Number fails, the later rules still get the text.
  if (text.ends_with("m") && (n = Number(TrimSuffix(TrimPrefix(text, "last "), "m")))) {
    return MinutesBack(now, *n);
  }
  if (text == "1 minute" || text == "last 1 minute") return MinutesBack(now, 1);
  if (text.ends_with("minutes") && (n = Number(TrimSuffix(text, "minutes")))) {
    return MinutesBack(now, *n);
  }
  // Here the space belongs to the suffix: "last 2 minutes" loses "last " and " minutes" and leaves
  // "2", as Number accepts no blanks.
  if (last && text.ends_with("minutes") &&
      (n = Number(TrimSuffix(TrimPrefix(text, "last "), " minutes")))) {
    return MinutesBack(now, *n);
  }
  if (text.ends_with("h") && (n = Number(TrimSuffix(TrimPrefix(text, "last "), "h")))) {
    return HoursBack(now, *n);
  }
  if (text == "1 hour" || text == "last 1 hour") return HoursBack(now, 1);
  if (last && text.ends_with("hours") &&
      (n = Number(TrimSuffix(TrimPrefix(text, "last "), " hours")))) {
    return HoursBack(now, *n);
  }
  if (text.ends_with("d") && (n = Number(TrimSuffix(TrimPrefix(text, "last "), "d")))) {
    return DaysBack(now, *n);
  }
  if (text == "1 day" || text == "last 1 day" || text == "last day") return DaysBack(now, 1);
  if (last && text.ends_with("days") &&
      (n = Number(TrimSuffix(TrimPrefix(text, "last "), " days")))) {
    return DaysBack(now, *n);
  }
  return std::nullopt;
}

Result<TimeWindow> RelativeWindow(dates::TimePoint now, std::string_view text) {
  if (std::optional<TimeWindow> window = CountBack(now, text)) return *window;
  // A since phrase that cannot be parsed is not an error yet: the whole text goes on to
  // ParseDateRange, whose error is the one reported.
  if (text.starts_with("since ")) {
    Result<dates::TimePoint> since = dates::ParseDatePoint(text.substr(6), now);
    if (since) return TimeWindow{*since, now};
  }
  Result<dates::DateRange> range = dates::ParseDateRange(text, now);
  if (!range) return Error::Wrap("error parsing date range: ", range.error());
  return TimeWindow{range->start, range->end()};
}

}  // namespace

Result<TimeWindow> parseDate(dates::TimePoint now, const std::string& from, const std::string& to,
                             const std::string& relative_date) {
  if (!relative_date.empty()) return RelativeWindow(now, relative_date);

  const auto point = [&](const std::string& text,
                         std::string_view prefix) -> Result<dates::TimePoint> {
    Result<dates::TimePoint> parsed = dates::ParseDatePoint(text, now);
    if (!parsed) return Error::Wrap(prefix, parsed.error());
    return parsed;
  };
  if (!from.empty()) {
    Result<dates::TimePoint> start = point(from, "error parsing from date: ");
    if (!start) return start.error();
    if (to.empty()) return TimeWindow{*start, now};
    Result<dates::TimePoint> end = point(to, "error parsing to date: ");
    if (!end) return end.error();
    return TimeWindow{*start, *end};
  }
  if (!to.empty()) {
    Result<dates::TimePoint> end = point(to, "error parsing to date: ");
    if (!end) return end.error();
    return TimeWindow{dates::AddCalendarDays(*end, -7), *end};
  }
  return TimeWindow{now - kLongestLookBack, now};
}

MaybeError validateDate(dates::TimePoint now, TimeWindow& window) {
  // Seven calendar days are 169 hours in the week after summer time ends; the limit stretches
  // with them so that a week asked for in days (the default window included) is never refused.
  const dates::TimePoint limit =
      std::min(now - kLongestLookBack, dates::AddCalendarDays(now, -7) - std::chrono::minutes(1));
  if (window.start < limit) {
    return Error("from date should be at most 7 days back from today");
  }
  if (window.start > now) return Error("date should be in the past");
  if (window.end < window.start) return Error("to date must be after from date");
  // The start is known to be no later than now here, so clipping the end cannot move it before the
  // start.
  if (window.end > now) window.end = now;
  return std::nullopt;
}

// Floor rounds towards the past, so an instant 1.5 seconds before the epoch gives -2, where a
// plain cast would give -1.
std::int64_t EpochSeconds(dates::TimePoint when) {
  return std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count();
}

}  // namespace lumetra::metrics
