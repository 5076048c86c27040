/*
 * Turns English date phrases into an instant or a range, measured from a reference time the caller
 * passes in. The text is cut into tokens, and one Grammar per call tries its rules on slices of
 * them; a rule that does not fit returns nothing, so the next can try. A well-shaped phrase with
 * an impossible value also returns nothing but leaves a message, which the final error prefers to
 * its general wording. ParseDateRange looks for range words first, then a window ending at the
 * reference, then a single expression.
 */
#include "util/natural_date.h"

#include <algorithm>
#include <string>
#include <vector>

#include "util/natural_date_calendar.h"
#include "util/natural_date_tokens.h"
#include "util/natural_date_words.h"
#include "util/strings.h"

namespace lumetra::util {
namespace {

using calendar::ClockTime;
using calendar::Day;
using natural_date::Token;
using natural_date::Tokens;
using natural_date::Unit;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// How far from the reference a relative expression may reach (the clock's instants cover it).
constexpr std::int64_t kReachDays = 200 * 366;
// 73,200 days make 6,324,480,000 seconds, more than 32 bits hold.
constexpr std::int64_t kReachSeconds = kReachDays * 86400;

// A time of day, with the zone it was written in, if any.
struct TimeOfDay {
  ClockTime clock;
  // Empty means local time; At picks the conversion by it.
  std::optional<std::int64_t> offset_seconds;
};

bool Is(const Token& token, std::string_view word) {
  return token.word == word;
}

// State of one parse. The text is only viewed, so it must outlive the grammar, and the tokens
// given to the methods must come from that same text, since messages quote their source from it.
class Grammar {
 public:
  Grammar(std::string_view text, TimePoint reference) : text_(text), reference_(reference) {
    // Split once, so that every rule agrees on what today is.
    calendar::ToLocal(reference, today_, clock_now_);
  }

  // Any single expression: an instant (length zero) or a calendar span.
  std::optional<DateRange> Span(Tokens t) {
    if (t.empty()) return std::nullopt;
    if (t.size() == 1 && Is(t[0], "now")) return DateRange{reference_};
    if (std::optional<TimePoint> shifted = Relative(t)) return DateRange{*shifted};
    if (std::optional<DateRange> period = Period(t)) return period;
    if (std::optional<Day> day = DayOf(t)) return WholeDay(*day);
    // A time alone falls on the reference's local day, whether already past or still to come, even
    // if the time carries its own offset.
    if (std::optional<TimeOfDay> time = TimeOf(t)) return DateRange{At(today_, *time)};
    // Each split point is tried in both orders. "jan 2 3pm" fails at k = 1, because "jan" alone is
    // no day, and succeeds at k = 2 with "jan 2" and "3pm".
    for (std::size_t k = 1; k < t.size(); ++k) {
      // A date and a time: "yesterday 3pm", "2024-01-02 15:04", "monday at noon".
      Tokens rest = t.subspan(k);
      if (Is(rest[0], "at")) rest = rest.subspan(1);
      if (std::optional<Day> day = DayOf(t.first(k))) {
        if (std::optional<TimeOfDay> time = TimeOf(rest)) return DateRange{At(*day, *time)};
      }
      // A time and a date: "3pm yesterday", "noon on friday".
      rest = t.subspan(k);
      if (Is(rest[0], "on")) rest = rest.subspan(1);
      if (std::optional<TimeOfDay> time = TimeOf(t.first(k))) {
        if (std::optional<Day> day = DayOf(rest)) return DateRange{At(*day, *time)};
      }
    }
    return std::nullopt;
  }

  // "3 hours", "last 3 days", "past week": the span of that length ending at the reference.
  std::optional<DateRange> Window(Tokens t) {
    // Kept whole for the message, since t loses its leading words below.
    const Tokens whole = t;
    bool last = false, past = false;
    if (!t.empty() && (Is(t[0], "last") || Is(t[0], "past"))) {
      last = Is(t[0], "last");
      past = !last;
      t = t.subspan(1);
    }
    std::int64_t count = 1;
    const bool counted = t.size() == 2;
    if (counted) {
      std::optional<std::int64_t> n = natural_date::Count(t[0].word);
      // A bare "a week" is no window; the article needs "last" or "past" before it here, while
      // Relative takes it as it is.
      if (!n || (!last && !past && (Is(t[0], "a") || Is(t[0], "an")))) return std::nullopt;
      count = *n;
      t = t.subspan(1);
    } else if (t.size() != 1 || (!last && !past)) {
      return std::nullopt;
    }
    std::optional<Unit> unit = natural_date::UnitOf(t[0].word);
    if (!unit) return std::nullopt;
    // "last week", "last month", "last year" name the calendar period (see Period).
    if (last && !counted && *unit >= Unit::kWeek) return std::nullopt;
    // "past week" arrives with a count of 1 and so means the seven days up to the reference, not a
    // Monday-to-Sunday week.
    std::optional<TimePoint> start = Shift(*unit, -count);
    if (!start) {
      Complain(Quote(natural_date::SourceOf(text_, whole)) + " is too far from now");
      return std::nullopt;
    }
    // The length is elapsed time: one calendar day back across a daylight-saving change can be 23
    // or 25 hours.
    return DateRange{*start, reference_ - *start};
  }

  // The first fault found in a text that had the shape of a date or a time, if any.
  const std::string& problem() const { return problem_; }

 private:
  // "2 hours ago", "a week ago", "in 3 days".
  std::optional<TimePoint> Relative(Tokens t) {
    if (t.size() != 3) return std::nullopt;
    std::int64_t sign = -1;
    std::optional<std::int64_t> count;
    std::optional<Unit> unit;
    if (Is(t[2], "ago")) {
      count = natural_date::Count(t[0].word);
      unit = natural_date::UnitOf(t[1].word);
    } else if (Is(t[0], "in")) {
      sign = 1;
      count = natural_date::Count(t[1].word);
      unit = natural_date::UnitOf(t[2].word);
    }
    // Both are still empty when neither "ago" nor "in" was found.
    if (!count || !unit) return std::nullopt;
    std::optional<TimePoint> shifted = Shift(*unit, sign * *count);
    if (!shifted) Complain(Quote(natural_date::SourceOf(text_, t)) + " is too far from now");
    return shifted;
  }

  // The reference moved by `count` units: seconds, minutes and hours exactly; days and weeks as
  // calendar days and months and years as calendar months, keeping the local clock time.
  std::optional<TimePoint> Shift(Unit unit, std::int64_t count) {
    const std::int64_t magnitude = count < 0 ? -count : count;
    switch (unit) {
      case Unit::kSecond:
      case Unit::kMinute:
      case Unit::kHour: {
        const std::int64_t per = unit == Unit::kSecond ? 1 : unit == Unit::kMinute ? 60 : 3600;
        // Dividing the limit, rather than multiplying the count, keeps count * per from
        // overflowing. For hours the limit is 6,324,480,000 / 3600 = 1,756,800.
        if (magnitude > kReachSeconds / per) return std::nullopt;
        return reference_ + seconds(count * per);
      }
      case Unit::kDay:
      case Unit::kWeek: {
        const std::int64_t per = unit == Unit::kDay ? 1 : 7;
        // For weeks this allows 10,457, or 73,199 days, so the clamp in AddCalendarDays never
        // shortens a shift made here.
        if (magnitude > kReachDays / per) return std::nullopt;
        return AddCalendarDays(reference_, count * per);
      }
      case Unit::kMonth:
      case Unit::kYear: {
        const std::int64_t per = unit == Unit::kMonth ? 1 : 12;
        // Counting every month as 31 days keeps the result within reach: at most 2,361 months or
        // 196 years.
        if (magnitude > kReachDays / 31 / per) return std::nullopt;
        return calendar::FromLocal(calendar::AddMonths(today_, count * per), clock_now_);
      }
    }
    return std::nullopt;
  }

  // "this week", "last month", "next year", "january 2024".
  std::optional<DateRange> Period(Tokens t) {
    if (t.size() != 2) return std::nullopt;
    if (std::optional<int> month = natural_date::MonthNumber(t[0].word)) {
      // The year needs four digits, so "jan 24" is refused here and left for DayOf, which reads it
      // as 24 January.
      std::optional<int> year = natural_date::Digits(t[1].word, 4, 4);
      if (!year) return std::nullopt;
      Day first{*year, *month, 1};
      if (!CheckDay(first, t)) return std::nullopt;
      return Between(first, calendar::AddMonths(first, 1));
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
      // Weekdays count from Monday as 0. On a Wednesday (2), "last week" moves -2 - 7 = -9 days,
      // to the Monday of the week before.
      Day monday = calendar::AddDays(today_, -calendar::Weekday(today_) + 7 * step);
      return Between(monday, calendar::AddDays(monday, 7));
    }
    if (Is(t[1], "month")) {
      // Stepping from the 1st avoids a day, such as the 31st, that the other month lacks.
      Day first = calendar::AddMonths(Day{today_.year, today_.month, 1}, step);
      return Between(first, calendar::AddMonths(first, 1));
    }
    if (Is(t[1], "year")) {
      Day first{today_.year + static_cast<int>(step), 1, 1};
      return Between(first, Day{first.year + 1, 1, 1});
    }
    return std::nullopt;
  }

  // A calendar day: "today", "friday", "last friday", "2024-01-02", "02/01/2024", "jan 2 2024",
  // "2nd of january".
  std::optional<Day> DayOf(Tokens t) {
    // "noon on" gets here with nothing after "on", and NamedMonthDate reads t[0] without checking.
    if (t.empty()) return std::nullopt;
    if (t.size() == 1) {
      if (Is(t[0], "today")) return today_;
      if (Is(t[0], "yesterday")) return calendar::AddDays(today_, -1);
      if (Is(t[0], "tomorrow")) return calendar::AddDays(today_, 1);
      if (std::optional<Day> day = natural_date::NumericDate(t[0].word)) {
        if (!CheckDay(*day, t)) return std::nullopt;
        return day;
      }
    }
    if (std::optional<Day> day = Weekday(t)) return day;
    return NamedMonthDate(t);
  }

  // "friday" (the latest Friday up to today), "last friday" (before today), "next friday"
  // (after today), "this friday" (in this Monday-to-Sunday week).
  std::optional<Day> Weekday(Tokens t) {
    std::string_view which;
    if (t.size() == 2) {
      // Whatever the first word is, it is taken now and judged only after the second proves to be
      // a weekday.
      which = t[0].word;
      t = t.subspan(1);
    }
    if (t.size() != 1) return std::nullopt;
    std::optional<int> weekday = natural_date::WeekdayNumber(t[0].word);
    if (!weekday) return std::nullopt;
    const int today = calendar::Weekday(today_);
    // On a Wednesday (2), Friday (4) gives (2 - 4 + 7) % 7 = 5: plain and "last" go back 5 days,
    // "next" goes forward 7 - 5 = 2. On a Friday it gives 0: plain means today, and "last" and
    // "next" move a full week.
    const int back = (today - *weekday + 7) % 7;  // days since the latest such weekday
    if (which.empty()) return calendar::AddDays(today_, -back);
    if (which == "last") return calendar::AddDays(today_, back == 0 ? -7 : -back);
    if (which == "next") return calendar::AddDays(today_, back == 0 ? 7 : 7 - back);
    // May lie on either side of today: on a Wednesday, "this monday" is two days back.
    if (which == "this") return calendar::AddDays(today_, *weekday - today);
    return std::nullopt;
  }

  // "jan 2", "jan 2nd 2024", "2 january 2024", "2nd of jan"; without a year, this year.
  std::optional<Day> NamedMonthDate(Tokens t) {
    std::size_t i = 0;
    std::optional<int> month, day;
    // Reads the day number at i and steps past it, and past an ordinal suffix, which is a token of
    // its own. On failure i stays where it was.
    const auto day_number = [&] {
      if (i < t.size()) day = natural_date::Digits(t[i].word, 1, 2);
      if (!day) return false;
      ++i;
      if (i < t.size() && natural_date::IsOrdinalSuffix(t[i].word)) ++i;
      return true;
    };
    // The assignment is intended: a month in front selects the month-first order, anything else
    // must start with the day. Both branches leave i at the optional year.
    if ((month = natural_date::MonthNumber(t[0].word))) {
      ++i;
      if (!day_number()) return std::nullopt;
    } else {
      if (!day_number()) return std::nullopt;
      if (i < t.size() && Is(t[i], "of")) ++i;
      if (i >= t.size() || !(month = natural_date::MonthNumber(t[i].word))) return std::nullopt;
      ++i;
    }
    int year = today_.year;
    if (i < t.size()) {
      std::optional<int> written = natural_date::Digits(t[i].word, 4, 4);
      if (!written) return std::nullopt;
      year = *written;
      ++i;
    }
    // Leftover tokens must fail here, so that Span can split "jan 2 3pm" into a day and a time.
    if (i != t.size()) return std::nullopt;
    Day result{year, *month, *day};
    if (!CheckDay(result, t)) return std::nullopt;
    return result;
  }

  // "noon", "midnight", "3pm", "3 pm", "15:04", "3:04:05 pm", "15:04:05.5+01:00", "15:04 utc".
  std::optional<TimeOfDay> TimeOf(Tokens t) {
    if (t.size() == 1 && Is(t[0], "noon")) return TimeOfDay{ClockTime{12, 0, 0, 0}, {}};
    if (t.size() == 1 && Is(t[0], "midnight")) return TimeOfDay{ClockTime{}, {}};
    // At most a clock, a meridiem and a zone, as in "3:04 pm utc".
    if (t.empty() || t.size() > 3) return std::nullopt;
    natural_date::ClockWord clock;
    if (std::optional<natural_date::ClockWord> word = natural_date::ClockOf(t[0].word)) {
      clock = *word;
    } else if (std::optional<int> hour = natural_date::Digits(t[0].word, 1, 2);
               hour && t.size() >= 2 && (Is(t[1], "am") || Is(t[1], "pm"))) {
      clock.time.hour = *hour;  // "3 pm": the meridiem is read below
    } else {
      return std::nullopt;
    }
    // The order is fixed: am or pm comes before the zone. In "3:04 utc pm" the zone is read at
    // once, "pm" is left over and the phrase is refused.
    std::size_t i = 1;
    if (i < t.size() && clock.meridiem == '\0' && !clock.offset_seconds &&
        (Is(t[i], "am") || Is(t[i], "pm"))) {
      clock.meridiem = t[i].word[0];
      ++i;
    }
    if (i < t.size() && !clock.offset_seconds && !clock.offset_malformed) {
      clock.offset_seconds = natural_date::OffsetOf(t[i].word);
      if (!clock.offset_seconds) return std::nullopt;
      ++i;
    }
    if (i != t.size()) return std::nullopt;
    // From here on the tokens surely have the shape of a time, so faults are reported instead of
    // just not matching.
    const std::string written = Quote(natural_date::SourceOf(text_, t));
    if (clock.offset_malformed) {
      Complain(written + " has a time zone offset that is not +hh:mm, +hhmm or +hh");
      return std::nullopt;
    }
    ClockTime& time = clock.time;
    if (clock.meridiem != '\0') {
      if (time.hour < 1 || time.hour > 12) {
        Complain(written + " is not a valid time of day");
        return std::nullopt;
      }
      // 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15. This must follow the check for 1 to
      // 12, or "15 pm" would turn into a valid hour.
      time.hour = time.hour % 12 + (clock.meridiem == 'p' ? 12 : 0);
    }
    if (time.hour > 23 || time.minute > 59 || time.second > 59) {
      Complain(written + " is not a valid time of day");
      return std::nullopt;
    }
    return TimeOfDay{time, clock.offset_seconds};
  }

  // On false the reason is already recorded, and the caller only has to give up. The tokens serve
  // the message alone; a year out of range is told apart from a day the calendar lacks.
  bool CheckDay(const Day& day, Tokens t) {
    if (calendar::IsValid(day)) return true;
    if (day.year < calendar::kMinYear || day.year > calendar::kMaxYear) {
      Complain(Quote(natural_date::SourceOf(text_, t)) + " is out of range (years " +
               std::to_string(calendar::kMinYear) + " to " + std::to_string(calendar::kMaxYear) +
               ")");
    } else {
      Complain(Quote(natural_date::SourceOf(text_, t)) + " is not a valid date");
    }
    return false;
  }

  // A written offset overrides the local zone for the clock time; the day is taken as given.
  TimePoint At(const Day& day, const TimeOfDay& time) const {
    if (time.offset_seconds) return calendar::FromOffset(day, time.clock, *time.offset_seconds);
    return calendar::FromLocal(day, time.clock);
  }

  // Runs from local midnight to local midnight with the last day excluded, so a day with a
  // daylight-saving change is not 24 hours long.
  static DateRange Between(const Day& first, const Day& after_last) {
    const TimePoint start = calendar::FromLocal(first, ClockTime{});
    return DateRange{start, calendar::FromLocal(after_last, ClockTime{}) - start};
  }

  static DateRange WholeDay(const Day& day) { return Between(day, calendar::AddDays(day, 1)); }

  // The first fault stays, because other rules go on trying after it. It does no harm when one of
  // them succeeds: the message is read only on failure.
  void Complain(std::string message) {
    if (problem_.empty()) problem_ = std::move(message);
  }

  std::string_view text_;
  TimePoint reference_;
  Day today_;
  ClockTime clock_now_;
  std::string problem_;
};

Error NotUnderstood(const Grammar& grammar, std::string_view part, std::string_view what) {
  if (!grammar.problem().empty()) return Error(grammar.problem());
  return Error("cannot understand " + Quote(part) + " as " + std::string(what));
}

// The position of the first of `words` in `t` after its first token, or 0.
std::size_t Find(Tokens t, std::initializer_list<std::string_view> words) {
  // Starting at 1 keeps the part before the word from being empty and frees 0 to mean not found.
  for (std::size_t i = 1; i < t.size(); ++i) {
    for (std::string_view word : words) {
      if (Is(t[i], word)) return i;
    }
  }
  return 0;
}

}  // namespace

Result<TimePoint> ParseDatePoint(std::string_view text, TimePoint reference) {
  const std::vector<Token> tokens = natural_date::Tokenize(text);
  Grammar grammar(text, reference);
  // A period counts as its first instant: "last month" gives local midnight on the 1st. Window is
  // not tried, so "last 3 days" is no point in time.
  if (std::optional<DateRange> span = grammar.Span(tokens)) return span->start;
  return NotUnderstood(grammar, text, "a date or time");
}

Result<DateRange> ParseDateRange(std::string_view text, TimePoint reference) {
  const std::vector<Token> tokens = natural_date::Tokenize(text);
  // A view that shrinks as leading words are taken; the vector must stay alive beneath it.
  Tokens t = tokens;
  Grammar grammar(text, reference);
  // Equal ends pass and give a range of length zero.
  const auto ordered = [&](TimePoint start, TimePoint end) -> Result<DateRange> {
    if (end < start) return Error("the range " + Quote(text) + " ends before it starts");
    return DateRange{start, end - start};
  };
  const auto part = [&](Tokens p) -> Result<DateRange> {
    // Reached by "since" alone or by a range word with nothing after it.
    if (p.empty()) return NotUnderstood(grammar, text, "a date or time range");
    if (std::optional<DateRange> span = grammar.Span(p)) return *span;
    return NotUnderstood(grammar, natural_date::SourceOf(text, p), "a date or time");
  };

  if (!t.empty() && Is(t[0], "since")) {
    Result<DateRange> from = part(t.subspan(1));
    if (!from) return from.error();
    // "since yesterday" runs from yesterday's midnight to the reference; "since tomorrow" fails in
    // ordered.
    return ordered(from->start, reference);
  }
  std::size_t split = 0;
  if (!t.empty() && Is(t[0], "between")) {
    t = t.subspan(1);
    split = Find(t, {"and"});
    if (split == 0) return NotUnderstood(grammar, text, "a date or time range");
  } else {
    const bool from = !t.empty() && Is(t[0], "from");
    if (from) t = t.subspan(1);
    // Without "from" the separator is optional: no match leaves split at 0, and the text is tried
    // as a window or a single expression.
    split = Find(t, {"to", "until", "till"});
    if (split == 0 && from) return NotUnderstood(grammar, text, "a date or time range");
  }
  if (split != 0) {
    Result<DateRange> first = part(t.first(split));
    if (!first) return first.error();
    Result<DateRange> last = part(t.subspan(split + 1));
    if (!last) return last.error();
    // Takes the end of the second part, so "jan 2 to jan 4" covers all of 4 January, three days in
    // total.
    return ordered(first->start, last->end());
  }
  // "last week" is turned down by Window and reaches its calendar meaning through Span.
  if (std::optional<DateRange> window = grammar.Window(t)) return *window;
  if (std::optional<DateRange> span = grammar.Span(t)) return *span;
  return NotUnderstood(grammar, text, "a date or time range");
}

TimePoint AddCalendarDays(TimePoint when, std::int64_t days) {
  constexpr std::int64_t kLimit = 200 * 366;
  // A larger count is cut to 73,200 days without an error; a caller that must refuse it has to
  // check first, as Shift does.
  days = std::clamp(days, -kLimit, kLimit);
  Day day;
  ClockTime clock;
  calendar::ToLocal(when, day, clock);
  // Going through the local day keeps the clock time: noon stays noon across a daylight-saving
  // change, where adding 24-hour days would shift it.
  return calendar::FromLocal(calendar::AddDays(day, days), clock);
}

}  // namespace lumetra::util
