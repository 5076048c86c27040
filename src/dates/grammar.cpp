// Whole phrases: which readings a text may have, and how a time of day without a date settles.
#include "dates/grammar.h"

#include <array>

#include "dates/clock.h"
#include "util/strings.h"

namespace lumetra::dates::natural_date {

using util::Quote;
namespace {

using calendar::ClockTime;
using calendar::Day;
using std::chrono::hours;
using std::chrono::seconds;

// Parts of the day: where each starts and how many hours it lasts.
struct PartHours {
  std::string_view name;
  int start_hour;
  // May carry the part past midnight: night starts at 22 and lasts 8, so it ends at hour 30, which
  // PartOfDay turns into 06:00 the next day. Zero hours gives an instant.
  int hours;
};
// Morning, afternoon, evening and night follow one another without a gap from 06:00 to 06:00, so a
// changed start or length has to be matched in the neighbouring entry.
constexpr std::array<PartHours, 7> kParts = {{
    {"morning", 6, 6},
    {"afternoon", 12, 6},
    {"evening", 18, 4},
    {"night", 22, 8},
    {"tonight", 22, 8},
    {"eod", 17, 0},  // end of the working day
    {"cob", 17, 0},  // close of business
}};

// Span drops such a word from the front of a phrase and DateAndTime from between its two halves.
bool IsGlue(const Token& token) {
  return Is(token, "at") || Is(token, "@") || Is(token, "by") || Is(token, "on");
}

}  // namespace

// The comparison is exact, so token words have to be in lower case like the literals passed here.
bool Is(const Token& token, std::string_view word) {
  return token.word == word;
}

// Keeps the last token even when it is a hedge, so a text that had words does not turn into an
// empty one.
Tokens WithoutHedges(Tokens t) {
  while (t.size() > 1 && natural_date::IsHedge(t[0].word)) t = t.subspan(1);
  return t;
}

// Fixes today_ and clock_now_ once, in local time, so the readings of one Grammar agree on what
// today is. text_ is a view: the caller's text has to outlive the object.
Grammar::Grammar(std::string_view text, TimePoint reference) : text_(text), reference_(reference) {
  calendar::ToLocal(reference, today_, clock_now_);
}

// Tries the readings in a fixed order and returns the first that fits, so moving one can change
// what a text means. A reading that fails may still leave a complaint in problem_ although a later
// one succeeds; callers look at it after a failure.
std::optional<Reading> Grammar::Span(Tokens t) {
  t = WithoutHedges(t);
  if (t.size() > 1 && IsGlue(t[0])) {
    // "at 4pm", "@ 1730", "on monday": what follows is expected to be a time or a day.
    if (std::optional<TimeOfDay> time = TimeOf(t.subspan(1), true)) return Floating(*time);
    // What follows is no time of day, so "on monday" goes on as "monday" through the readings
    // below.
    t = t.subspan(1);
  }
  if (t.empty()) return std::nullopt;
  if (t.size() == 1 && Is(t[0], "now")) return Reading{DateRange{reference_}};
  if (t.size() == 1) {
    if (std::optional<std::int64_t> epoch = natural_date::EpochSecondsOf(t[0].word)) {
      // The bounds are midnights in UTC, the upper one being the first second after kMaxYear and
      // so excluded. They are compared in whole seconds before the conversion to TimePoint, whose
      // finer ticks a large count could overflow.
      const std::int64_t first = calendar::DaysFromEpoch(Day{calendar::kMinYear, 1, 1}) * 86400;
      const std::int64_t last = calendar::DaysFromEpoch(Day{calendar::kMaxYear + 1, 1, 1}) * 86400;
      if (*epoch < first || *epoch >= last) {
        Complain(Written(t) + " is out of range (years " + std::to_string(calendar::kMinYear) +
                 " to " + std::to_string(calendar::kMaxYear) + ")");
        return std::nullopt;
      }
      return Reading{DateRange{TimePoint(seconds(*epoch))}};
    }
  }
  if (std::optional<Reading> shifted = Arithmetic(t)) return shifted;
  if (std::optional<DateRange> period = Period(t)) return Reading{*period};
  if (std::optional<Day> day = DayOf(t)) {
    const TimePoint start = calendar::FromLocal(*day, ClockTime{});
    // The length runs to the next local midnight instead of a flat 24 hours, so a day on which the
    // clocks change by an hour lasts 23 or 25.
    return Reading{DateRange{start, calendar::FromLocal(calendar::AddDays(*day, 1), {}) - start}};
  }
  if (std::optional<Reading> part = PartOfDay(t)) return part;
  // Nothing here announces a time, so plain digits such as "1730" are not accepted as one; after a
  // date or "at" they are.
  if (std::optional<TimeOfDay> time = TimeOf(t, false)) return Floating(*time);
  if (std::optional<Reading> stamp = DateCommandForm(t)) return stamp;
  return DateAndTime(t);
}

// "yesterday 3pm", "2024-01-02 15:04", "monday at noon", "13.12.2026 13.12", "3pm yesterday",
// "noon on friday", "Sun, 13 Dec 2026 13:51:39 -0700".
std::optional<Reading> Grammar::DateAndTime(Tokens t) {
  // Tries every split into two non-empty halves, day first and then time first, and the first that
  // reads wins. "noon on friday" splits after "noon": that is no day but it is a time, and the
  // rest without "on" is the day.
  for (std::size_t k = 1; k < t.size(); ++k) {
    Tokens rest = t.subspan(k);
    if (rest.size() > 1 && IsGlue(rest[0])) rest = rest.subspan(1);
    if (std::optional<Day> day = DayOf(t.first(k))) {
      // The day in front makes a time likely, so the looser forms count: in "13.12.2026 13.12" the
      // second word is 13:12.
      if (std::optional<TimeOfDay> time = TimeOf(rest, true)) {
        return Reading{DateRange{At(*day, *time)}};
      }
    }
    if (std::optional<TimeOfDay> time = TimeOf(t.first(k), false)) {
      if (std::optional<Day> day = DayOf(rest)) return Reading{DateRange{At(*day, *time)}};
    }
  }
  return std::nullopt;
}

// The year after the time, as the date command writes it: "Sun Dec 13 12:00:00 EDT 2026".
std::optional<Reading> Grammar::DateCommandForm(Tokens t) {
  // Needs at least a day, a time and the year.
  if (t.size() < 3) return std::nullopt;
  std::optional<int> year = natural_date::Digits(t.back().word, 4, 4);
  if (!year) return std::nullopt;
  t = t.first(t.size() - 1);
  for (std::size_t k = 1; k < t.size(); ++k) {
    // With the year passed in, DayOf accepts just a written-out month and day, not "yesterday" or
    // "friday". "sun dec 13 12:00:00 edt 2026" fails for "sun" and "sun dec", then reads at k = 3
    // and leaves "12:00:00 edt" to TimeOf.
    if (std::optional<Day> day = DayOf(t.first(k), year)) {
      if (std::optional<TimeOfDay> time = TimeOf(t.subspan(k), true)) {
        return Reading{DateRange{At(*day, *time)}};
      }
    }
  }
  return std::nullopt;
}

// "this week", "last month", "next year", "january 2024".
std::optional<DateRange> Grammar::Period(Tokens t) {
  if (t.size() != 2) return std::nullopt;
  // Both bounds are local midnights and the second is the first day outside the period, so clock
  // changes within it are counted in the length.
  const auto between = [](const Day& first, const Day& after_last) {
    const TimePoint start = calendar::FromLocal(first, ClockTime{});
    return DateRange{start, calendar::FromLocal(after_last, ClockTime{}) - start};
  };
  if (std::optional<int> month = natural_date::MonthNumber(t[0].word)) {
    std::optional<int> year = natural_date::Digits(t[1].word, 4, 4);
    if (!year) return std::nullopt;
    Day first{*year, *month, 1};
    // The month and the 1st are valid by now, so this catches a year out of range and records the
    // complaint.
    if (!CheckDay(first, t)) return std::nullopt;
    return between(first, calendar::AddMonths(first, 1));
  }
  std::int64_t step;
  if (Is(t[0], "this")) {
    step = 0;
  } else if (Is(t[0], "last") || Is(t[0], "previous")) {
    step = -1;
  } else if (Is(t[0], "next")) {
    step = 1;
  } else {
    return std::nullopt;
  }
  if (Is(t[1], "week")) {
    // Weekdays count from Monday as 0. On a Wednesday "last week" gives -2 - 7 = -9 days, the
    // Monday of the week before. A range text that is just "last week" is taken by Window before
    // it gets here.
    Day monday = calendar::AddDays(today_, -calendar::Weekday(today_) + 7 * step);
    return between(monday, calendar::AddDays(monday, 7));
  }
  if (Is(t[1], "month")) {
    // Stepping from the 1st avoids asking for a day the target month lacks, such as 31 February.
    Day first = calendar::AddMonths(Day{today_.year, today_.month, 1}, step);
    return between(first, calendar::AddMonths(first, 1));
  }
  if (Is(t[1], "year")) {
    Day first{today_.year + static_cast<int>(step), 1, 1};
    return between(first, Day{first.year + 1, 1, 1});
  }
  return std::nullopt;
}

// "afternoon" (the latest one that has begun), "this morning", "tonight", "last night",
// "yesterday evening", "eod", "end of day", "friday eod".
std::optional<Reading> Grammar::PartOfDay(Tokens t) {
  if (t.empty()) return std::nullopt;
  std::string_view name = t.back().word;
  Tokens before = t.first(t.size() - 1);
  const auto ends_with = [&](std::initializer_list<std::string_view> words) {
    if (t.size() < words.size()) return false;
    std::size_t i = t.size() - words.size();
    for (std::string_view word : words) {
      if (!Is(t[i++], word)) return false;
    }
    return true;
  };
  // Both spellings are mapped to the table's "eod", since the last word "day" is not in kParts.
  // The words in front stay in before: "friday end of day" leaves "friday".
  if (ends_with({"end", "of", "the", "day"})) {
    name = "eod";
    before = t.first(t.size() - 4);
  } else if (ends_with({"end", "of", "day"})) {
    name = "eod";
    before = t.first(t.size() - 3);
  }
  const PartHours* part = nullptr;
  for (const PartHours& p : kParts) {
    if (p.name == name) part = &p;
  }
  if (part == nullptr) return std::nullopt;
  // These names are tied to today and do not float: at 10:00 "eod" is 17:00 today, still ahead,
  // while a bare "afternoon" is moved back to yesterday by Settle.
  const bool todays = name == "tonight" || name == "eod" || name == "cob";
  Day day = today_;
  bool floating = false;
  if (before.empty()) {
    floating = !todays;
  } else if (before.size() == 1 && Is(before[0], "this") && !todays) {
    // today's
  } else if (before.size() == 1 && Is(before[0], "last") && name == "night") {
    // The night that began yesterday at 22:00 and ended today at 06:00.
    day = calendar::AddDays(today_, -1);
  } else if (name == "tonight") {
    // "tonight" names its own day, so "friday tonight" is refused here, before DayOf could accept
    // "friday".
    return std::nullopt;
  } else if (std::optional<Day> named = DayOf(before)) {
    day = *named;
  } else {
    return std::nullopt;
  }
  const TimePoint start = calendar::FromLocal(day, ClockTime{part->start_hour, 0, 0, 0});
  // For night 22 + 8 = 30: 30 / 24 moves the end one day on and 30 % 24 puts it at 06:00. Both
  // ends are local clock times, so a night with a clock change is not 8 hours long.
  const int end_hour = part->start_hour + part->hours;
  const TimePoint end =
      calendar::FromLocal(calendar::AddDays(day, end_hour / 24), ClockTime{end_hour % 24, 0, 0, 0});
  return Reading{DateRange{start, end - start}, floating};
}

std::optional<DateRange> Grammar::Window(Tokens t) {
  t = WithoutHedges(t);
  bool last = false, past = false;
  if (!t.empty() && (Is(t[0], "last") || Is(t[0], "past"))) {
    last = Is(t[0], "last");
    past = !last;
    t = t.subspan(1);
  }
  // One of a unit still to be filled in, for "past week", which has no count.
  Amount amount{Quantity{1, 0}, Unit::kSecond, 1};
  if (t.size() == 1 && (last || past)) {
    std::optional<Unit> unit = natural_date::UnitOf(t[0].word);
    if (!unit) return std::nullopt;
    // "last month", "last year" name the calendar period (see Period); "last week" is the 7
    // days up to now, as "past week".
    if (last && *unit >= Unit::kMonth) return std::nullopt;
    amount.unit = *unit;
  } else {
    std::optional<std::vector<Amount>> amounts = Amounts(t);
    // A window has a single count and unit, so "1 hour 30 minutes" is not one.
    if (!amounts || amounts->size() != 1) return std::nullopt;
    // A bare "an hour" is left unread, while "3 hours" or "last 3 hours" is a window.
    if (!last && !past && (Is(t[0], "a") || Is(t[0], "an"))) return std::nullopt;
    amount = amounts->front();
  }
  std::optional<TimePoint> start = Shift(reference_, amount, -1, t);
  if (!start) return std::nullopt;
  // Measured back from where Shift landed, so the range ends exactly at the reference.
  return DateRange{*start, reference_ - *start};
}

// Puts a time without a date on today, leaving Settle or FollowUp to move it. With an offset,
// today is the date in that zone: at 23:30 UTC on 13 December a time written with +09:00 belongs
// to 14 December.
Reading Grammar::Floating(const TimeOfDay& time, std::chrono::system_clock::duration length) const {
  Day day = today_;
  if (time.offset_seconds) {
    // Today as it is in the zone the time was written in.
    const std::int64_t secs =
        std::chrono::floor<seconds>(reference_.time_since_epoch()).count() + *time.offset_seconds;
    // Rounds down for instants before 1970 too: -1 second gives (-1 - 86399) / 86400 = -1, the day
    // before the epoch, where plain division would give 0.
    day = calendar::DayFromEpochDays(secs >= 0 ? secs / 86400 : (secs - 86399) / 86400);
  }
  return Reading{DateRange{At(day, time), length}, true, time.offset_seconds.has_value()};
}

// A negative count moves the reading later. A time with a zone moves by exact 24-hour steps, a
// local one by calendar days, which keeps its clock time across a clock change. The length is kept
// as it is.
Reading Grammar::Earlier(const Reading& reading, std::int64_t days) {
  Reading earlier = reading;
  if (reading.fixed_offset) {
    earlier.span.start -= hours(24 * days);
  } else {
    earlier.span.start = AddCalendarDays(reading.span.start, -days);
  }
  return earlier;
}

DateRange Grammar::Settle(const Reading& reading) const {
  // One step back is enough because a floating reading lies on today's date: at 14:00 "4pm"
  // becomes yesterday's 16:00. A part of the day that has begun stays, even if it ends after the
  // reference.
  if (reading.floating && reading.span.start > reference_) return Earlier(reading, 1).span;
  return reading.span;
}

DateRange Grammar::FollowUp(const Reading& end, TimePoint start) const {
  if (!end.floating) return end.span;
  // A first estimate of the whole days between the two. With a start on Monday at 15:00 and "5pm"
  // read on Wednesday, 50 hours / 24 gives 2 and the end becomes Monday 17:00.
  const auto days = std::chrono::floor<hours>(end.span.start - start).count() / 24;
  Reading r = Earlier(end, days);
  // The estimate can be off, since division truncates toward zero and local days vary in length,
  // so these loops correct it by a few days. For "8pm to 9am" on one date, -11 / 24 is 0 and this
  // loop moves the end to the next morning.
  for (int i = 0; i < 3 && r.span.start < start; ++i) r = Earlier(r, -1);
  // Steps back while an earlier occurrence still is not before the start, which makes the result
  // the first one.
  for (int i = 0; i < 3 && Earlier(r, 1).span.start >= start; ++i) r = Earlier(r, 1);
  return r.span;
}

std::string Grammar::Written(Tokens t) const {
  return Quote(SourceOf(text_, t));
}

void Grammar::Complain(std::string message) {
  // The first complaint stays, so the order in which readings are tried also decides which fault
  // the user is told.
  if (problem_.empty()) problem_ = std::move(message);
}

}  // namespace lumetra::dates::natural_date
