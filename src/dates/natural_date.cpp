#include "dates/natural_date.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dates/calendar.h"
#include "dates/clock.h"
#include "dates/grammar.h"
#include "dates/tokens.h"
#include "dates/words.h"
#include "dates/zones.h"
#include "util/strings.h"

namespace lumetra::dates {

using util::Quote;
namespace {

using natural_date::Grammar;
using natural_date::Is;
using natural_date::Reading;
using natural_date::Token;
using natural_date::Tokens;

// Longer texts are refused before any reading: no date needs more words, and the search for the
// part that was not understood stays small.
constexpr std::size_t kMostWords = 40;

Error TooLong() {
  return Error("a date or time has at most " + std::to_string(kMostWords) + " words");
}

bool IsKnown(const Token& token) {
  return natural_date::IsKnownWord(token.word) || natural_date::ZoneAbbreviation(token.word) ||
         natural_date::IsAmbiguousZone(token.word);
}

// Why `t` (all of `text`, or a part of it) did not read: the grammar's complaint, else the
// first unknown word, else what is left beside the longest part that reads.
Error NotUnderstood(const Grammar& grammar, std::string_view text, Tokens t, std::string_view what,
                    TimePoint reference) {
  if (!grammar.problem().empty()) return Error(grammar.problem());
  const std::string written = Quote(t.empty() ? text : natural_date::SourceOf(text, t));
  const auto in_text = [&](Tokens part) {
    return Error("cannot understand " + Quote(natural_date::SourceOf(text, part)) + " in " +
                 written);
  };
  if (t.size() > 1) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (!IsKnown(t[i])) return in_text(t.subspan(i, 1));
    }
    for (std::size_t length = t.size() - 1; length >= 1; --length) {
      for (std::size_t i = 0; i + length <= t.size(); ++i) {
        Grammar scratch(text, reference);
        if (scratch.Span(t.subspan(i, length))) {
          return in_text(i > 0 ? t.first(i) : t.subspan(length));
        }
      }
    }
  }
  return Error("cannot understand " + written + " as " + std::string(what));
}

// The position of the first of `words` in `t` after its first token, or 0.
std::size_t Find(Tokens t, std::initializer_list<std::string_view> words) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    for (std::string_view word : words) {
      if (Is(t[i], word)) return i;
    }
  }
  return 0;
}

std::optional<char> MeridiemIn(Tokens t) {
  for (const Token& token : t) {
    if (std::optional<char> m = natural_date::MeridiemOf(token.word)) return m;
    if (std::optional<natural_date::ClockWord> clock = natural_date::ClockOf(token.word, false);
        clock && clock->meridiem != '\0') {
      return clock->meridiem;
    }
  }
  return std::nullopt;
}

// Reads ranges: "X to Y", "between X and Y", "since X", "3:30-5pm", windows and single spans.
class RangeReader {
 public:
  RangeReader(std::string_view text, TimePoint reference)
      : text_(text), reference_(reference), grammar_(text, reference) {}

  Result<DateRange> Read(Tokens t) {
    if (!t.empty() && Is(t[0], "since")) {
      Result<Reading> from = Part(t.subspan(1));
      if (!from) return from.error();
      return Ordered(grammar_.Settle(*from).start, reference_);
    }
    std::size_t split = 0;
    if (!t.empty() && Is(t[0], "between")) {
      t = t.subspan(1);
      split = Find(t, {"and"});
      if (split == 0) return Unreadable();
    } else {
      const bool from = !t.empty() && Is(t[0], "from");
      if (from) t = t.subspan(1);
      split = Find(t, {"to", "until", "till"});
      if (split == 0 && from) return Unreadable();
    }
    if (split != 0) return Between(t.first(split), t.subspan(split + 1));
    if (std::optional<DateRange> window = grammar_.Window(t)) return *window;
    if (std::optional<Reading> span = grammar_.Span(t)) return grammar_.Settle(*span);
    // "today 3:30-5pm", "10:00 - 11:00": a dash between two times.
    for (std::size_t k = 1; k + 1 < t.size(); ++k) {
      if (!Is(t[k], "-")) continue;
      // The start may read only with the end's am/pm ("11-1pm"): Between decides.
      Grammar scratch(text_, reference_);
      if (scratch.Span(t.subspan(k + 1))) return Between(t.first(k), t.subspan(k + 1));
    }
    return Unreadable();
  }

 private:
  // From the start of `first` to the end of `last`; a time of day that ends the range belongs to
  // the range's day, and a start without am/pm takes the end's when that makes sense ("3:30-5pm").
  Result<DateRange> Between(Tokens first, Tokens last) {
    Result<Reading> end = Part(last);
    if (!end) return end.error();
    std::optional<char> meridiem = MeridiemIn(last);
    if (meridiem && !MeridiemIn(first) && !first.empty()) {
      for (char m : {*meridiem, *meridiem == 'a' ? 'p' : 'a'}) {
        std::vector<Token> with(first.begin(), first.end());
        with.push_back(
            {m == 'a' ? "am" : "pm", first.back().end, first.back().end, first.back().in_parens});
        Grammar scratch(text_, reference_);
        if (std::optional<Reading> start = scratch.Span(with)) {
          const DateRange s = scratch.Settle(*start);
          const DateRange e = scratch.FollowUp(*end, s.start);
          if (e.start - s.start < std::chrono::hours(12)) return Ordered(s.start, e.end());
        }
      }
    }
    Result<Reading> start = Part(first);
    if (!start) return start.error();
    const DateRange s = grammar_.Settle(*start);
    return Ordered(s.start, grammar_.FollowUp(*end, s.start).end());
  }

  Result<Reading> Part(Tokens p) {
    if (p.empty()) return Unreadable();
    if (std::optional<Reading> span = grammar_.Span(p)) return *span;
    return NotUnderstood(grammar_, text_, p, "a date or time", reference_);
  }

  Result<DateRange> Ordered(TimePoint start, TimePoint end) const {
    if (end < start) return Error("the range " + Quote(text_) + " ends before it starts");
    return DateRange{start, end - start};
  }

  // The whole text did not read as a range.
  Error Unreadable() const {
    const std::vector<Token> all = natural_date::Tokenize(text_);
    return NotUnderstood(grammar_, text_, all, "a date or time range", reference_);
  }

  std::string_view text_;
  TimePoint reference_;
  Grammar grammar_;
};

}  // namespace

Result<TimePoint> ParseDatePoint(std::string_view text, TimePoint reference) {
  const std::vector<Token> tokens = natural_date::Tokenize(text);
  if (tokens.size() > kMostWords) return TooLong();
  Grammar grammar(text, reference);
  if (std::optional<Reading> span = grammar.Span(tokens)) return grammar.Settle(*span).start;
  return NotUnderstood(grammar, text, tokens, "a date or time", reference);
}

Result<DateRange> ParseDateRange(std::string_view text, TimePoint reference) {
  const std::vector<Token> tokens = natural_date::Tokenize(text);
  if (tokens.size() > kMostWords) return TooLong();
  return RangeReader(text, reference).Read(tokens);
}

TimePoint AddCalendarDays(TimePoint when, std::int64_t days) {
  constexpr std::int64_t kLimit = 200 * 366;
  days = std::clamp(days, -kLimit, kLimit);
  calendar::Day day;
  calendar::ClockTime clock;
  calendar::ToLocal(when, day, clock);
  return calendar::FromLocal(calendar::AddDays(day, days), clock);
}

}  // namespace lumetra::dates
