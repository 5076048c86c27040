#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dates/calendar.h"
#include "dates/natural_date.h"
#include "dates/tokens.h"
#include "dates/words.h"

// The grammar of the date parser, over the words of one text. Its parts live in
// natural_date_grammar.cpp (phrases and settling), natural_date_days.cpp (calendar days),
// natural_date_times.cpp (times of day and zones) and natural_date_arithmetic.cpp (counts of
// units before and after an anchor).
namespace lumetra::dates::natural_date {

// A time of day, with the zone it was written in, if any.
struct TimeOfDay {
  calendar::ClockTime clock;  // 24-hour
  std::optional<std::int64_t> offset_seconds;
};

// What a phrase reads as: an instant (length zero) or a calendar span.
struct Reading {
  DateRange span;
  // A time of day without a date ("4pm", "afternoon"): read on today's date, it may still move
  // to the day before (see Grammar::Settle).
  bool floating = false;
  bool fixed_offset = false;  // written with a zone: a day is exactly 24 hours
};

class Grammar {
 public:
  Grammar(std::string_view text, TimePoint reference);

  // Any single expression, not yet settled.
  std::optional<Reading> Span(Tokens t);
  // "3 hours", "1.5 days", "last 3 days", "past week", "last week": the span of that length
  // that ends at the reference.
  std::optional<DateRange> Window(Tokens t);

  // A floating time of day means its latest occurrence up to the reference.
  DateRange Settle(const Reading& reading) const;
  // The first occurrence of a floating `end` at or after `start` (a time of day that ends a range
  // belongs to the range's day); any other reading stays as it is.
  DateRange FollowUp(const Reading& end, TimePoint start) const;

  // The first fault found in a text that had the shape of a date or a time, if any.
  const std::string& problem() const { return problem_; }

 private:
  // natural_date_grammar.cpp
  std::optional<Reading> DateAndTime(Tokens t);
  std::optional<Reading> DateCommandForm(Tokens t);
  std::optional<DateRange> Period(Tokens t);
  std::optional<Reading> PartOfDay(Tokens t);
  Reading Floating(const TimeOfDay& time, std::chrono::system_clock::duration length = {}) const;
  static Reading Earlier(const Reading& reading, std::int64_t days);

  // natural_date_days.cpp
  // A calendar day; `trailing_year` is a year written after the time ("Dec 13 12:00 2026").
  std::optional<calendar::Day> DayOf(Tokens t, std::optional<int> trailing_year = std::nullopt);
  std::optional<calendar::Day> AbsoluteDay(Tokens t, std::optional<int> trailing_year);
  std::optional<calendar::Day> RelativeDay(Tokens t);
  std::optional<calendar::Day> Weekday(Tokens t);
  std::optional<calendar::Day> NamedMonthDate(Tokens t, std::optional<int> trailing_year);
  std::optional<calendar::Day> NumericDay(const Token& token);
  bool CheckDay(const calendar::Day& day, Tokens t);

  // natural_date_times.cpp
  // "3pm", "11 a.m.", "15:04:05 -0700", "12:00:00 GMT+0800 (CST)"; with `expected` (after a date
  // or "at") also compact digits "1730" and dotted "13.12".
  std::optional<TimeOfDay> TimeOf(Tokens t, bool expected);
  // A zone at t[i]; `used` counts its words, a comment in parentheses after it included.
  std::optional<std::int64_t> ZoneAt(Tokens t, std::size_t i, std::size_t& used);
  TimePoint At(const calendar::Day& day, const TimeOfDay& time) const;

  // natural_date_arithmetic.cpp
  std::optional<Reading> Arithmetic(Tokens t);
  // A count and a unit at t[i] ("2 hours", "an hour", "twenty five minutes", "half an hour").
  struct Amount {
    Quantity quantity;
    Unit unit;
    std::size_t used;
  };
  std::optional<Amount> AmountAt(Tokens t, std::size_t i);
  // Several amounts in a row ("1 hour 30 minutes"), `t` holding nothing else.
  std::optional<std::vector<Amount>> Amounts(Tokens t);
  // `from` moved by `sign` times the amount; empty (with a complaint) when too far.
  std::optional<TimePoint> Shift(TimePoint from, const Amount& amount, int sign, Tokens t);

  std::string Written(Tokens t) const;
  void Complain(std::string message);

  std::string_view text_;
  TimePoint reference_;
  calendar::Day today_;
  calendar::ClockTime clock_now_;
  std::string problem_;
};

// Words that soften a phrase ("about", "just") removed from its start.
Tokens WithoutHedges(Tokens t);
bool Is(const Token& token, std::string_view word);

}  // namespace lumetra::dates::natural_date
