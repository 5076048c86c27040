// Calendar days: "today", "the day before yesterday", "2 days ago", weekdays, month names and
// numeric dates.
#include <string>

#include "dates/grammar.h"
#include "util/strings.h"

namespace lumetra::dates::natural_date {
namespace {

using calendar::Day;

// A month-first date ("12/13/2026") is taken only when day first is impossible and the date is
// one of the last days up to today: the reach of the metrics window, where such a paste belongs.
constexpr std::int64_t kMonthFirstReachDays = 7;

constexpr const char* kWeekdayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};

}  // namespace

std::optional<Day> Grammar::DayOf(Tokens t, std::optional<int> trailing_year) {
  if (t.empty()) return std::nullopt;
  if (trailing_year) return AbsoluteDay(t, trailing_year);
  if (t.size() == 1) {
    if (Is(t[0], "today")) return today_;
    if (Is(t[0], "yesterday")) return calendar::AddDays(today_, -1);
    if (Is(t[0], "tomorrow")) return calendar::AddDays(today_, 1);
  }
  if (std::optional<Day> day = RelativeDay(t)) return day;
  if (std::optional<Day> day = Weekday(t)) return day;
  return AbsoluteDay(t, std::nullopt);
}

// A date written out, with or without a weekday in front: "13/12/2026", "Sun 13th Dec, 2026".
std::optional<Day> Grammar::AbsoluteDay(Tokens t, std::optional<int> trailing_year) {
  const Tokens whole = t;
  std::optional<int> weekday = natural_date::WeekdayNumber(t[0].word);
  if (weekday && t.size() > 1) t = t.subspan(1);
  std::optional<Day> day;
  if (t.size() == 1 && !trailing_year) {
    day = NumericDay(t[0]);
  } else {
    day = NamedMonthDate(t, trailing_year);
  }
  if (!day || !weekday || whole.size() == 1) return day;
  if (calendar::Weekday(*day) != *weekday) {
    Complain(Written(whole) + " names the wrong weekday: " + std::to_string(day->year) + "-" +
             (day->month < 10 ? "0" : "") + std::to_string(day->month) + "-" +
             (day->day < 10 ? "0" : "") + std::to_string(day->day) + " is a " +
             kWeekdayNames[calendar::Weekday(*day)]);
    return std::nullopt;
  }
  return day;
}

// "the day before yesterday", "day after tomorrow", "2 days ago", "a week ago", "in 3 days".
std::optional<Day> Grammar::RelativeDay(Tokens t) {
  if (!t.empty() && Is(t[0], "the")) t = t.subspan(1);
  if (t.size() == 3 && Is(t[0], "day")) {
    if (Is(t[1], "before") && Is(t[2], "yesterday")) return calendar::AddDays(today_, -2);
    if (Is(t[1], "after") && Is(t[2], "tomorrow")) return calendar::AddDays(today_, 2);
  }
  int sign = 0;
  if (t.size() >= 3 && Is(t.back(), "ago")) {
    sign = -1;
    t = t.first(t.size() - 1);
  } else if (t.size() >= 3 && Is(t[0], "in")) {
    sign = 1;
    t = t.subspan(1);
  } else {
    return std::nullopt;
  }
  std::optional<std::vector<Amount>> amounts = Amounts(t);
  if (!amounts) return std::nullopt;
  TimePoint when = reference_;
  for (const Amount& amount : *amounts) {
    if (amount.unit < Unit::kDay) return std::nullopt;  // "3 hours ago at 10am" names no day
    std::optional<TimePoint> shifted = Shift(when, amount, sign, t);
    if (!shifted) return std::nullopt;
    when = *shifted;
  }
  Day day;
  calendar::ClockTime clock;
  calendar::ToLocal(when, day, clock);
  return day;
}

// "friday" (the latest Friday up to today), "last friday" (before today), "next friday"
// (after today), "this friday" (in this Monday-to-Sunday week).
std::optional<Day> Grammar::Weekday(Tokens t) {
  std::string_view which;
  if (t.size() == 2) {
    which = t[0].word;
    t = t.subspan(1);
  }
  if (t.size() != 1) return std::nullopt;
  std::optional<int> weekday = natural_date::WeekdayNumber(t[0].word);
  if (!weekday) return std::nullopt;
  const int today = calendar::Weekday(today_);
  const int back = (today - *weekday + 7) % 7;  // days since the latest such weekday
  if (which.empty()) return calendar::AddDays(today_, -back);
  if (which == "last") return calendar::AddDays(today_, back == 0 ? -7 : -back);
  if (which == "next") return calendar::AddDays(today_, back == 0 ? 7 : 7 - back);
  if (which == "this") return calendar::AddDays(today_, *weekday - today);
  return std::nullopt;
}

// "jan 2", "jan 2nd 2024", "2 january 2024", "2nd of jan", "13th December, 2026"; without a
// year, this year.
std::optional<Day> Grammar::NamedMonthDate(Tokens t, std::optional<int> trailing_year) {
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  std::optional<int> month, day;
  const auto day_number = [&] {
    if (i < t.size()) day = natural_date::Digits(t[i].word, 1, 2);
    if (!day) return false;
    ++i;
    if (i < t.size() && natural_date::IsOrdinalSuffix(t[i].word)) ++i;
    return true;
  };
  if ((month = natural_date::MonthNumber(t[0].word))) {
    ++i;
    if (!day_number()) return std::nullopt;
  } else {
    if (!day_number()) return std::nullopt;
    if (i < t.size() && Is(t[i], "of")) ++i;
    if (i >= t.size() || !(month = natural_date::MonthNumber(t[i].word))) return std::nullopt;
    ++i;
  }
  int year = trailing_year.value_or(today_.year);
  if (i < t.size() && !trailing_year) {
    std::optional<int> written = natural_date::Digits(t[i].word, 4, 4);
    if (!written) return std::nullopt;
    year = *written;
    ++i;
  }
  if (i != t.size()) return std::nullopt;
  Day result{year, *month, *day};
  if (!CheckDay(result, t)) return std::nullopt;
  return result;
}

// "2024-01-02", "13/12/2026", "13.12.26", "13/12" (this year) and, when the day cannot come
// first, "12/13/2026".
std::optional<Day> Grammar::NumericDay(const Token& token) {
  std::optional<NumericDateWord> date = natural_date::NumericDateOf(token.word);
  if (!date) return std::nullopt;
  const Tokens t(&token, 1);
  const int year = date->year.value_or(today_.year);
  if (date->year_first) {
    Day day{year, date->first, date->second};
    if (!CheckDay(day, t)) return std::nullopt;
    return day;
  }
  const Day day_first{year, date->second, date->first};
  if (calendar::IsValid(day_first)) return day_first;
  const Day month_first{year, date->first, date->second};
  if (date->second > 12 && date->separator != '.' && calendar::IsValid(month_first)) {
    const std::int64_t age = calendar::DaysFromEpoch(today_) - calendar::DaysFromEpoch(month_first);
    if (age >= 0 && age <= kMonthFirstReachDays) return month_first;
    Complain(Written(t) + " cannot be day/month (there is no month " +
             std::to_string(date->second) + "), and read month first it is " +
             (age < 0 ? "in the future"
                      : "more than " + std::to_string(kMonthFirstReachDays) + " days ago"));
    return std::nullopt;
  }
  CheckDay(day_first, t);
  return std::nullopt;
}

bool Grammar::CheckDay(const Day& day, Tokens t) {
  if (calendar::IsValid(day)) return true;
  if (day.year < calendar::kMinYear || day.year > calendar::kMaxYear) {
    Complain(Written(t) + " is out of range (years " + std::to_string(calendar::kMinYear) + " to " +
             std::to_string(calendar::kMaxYear) + ")");
  } else {
    Complain(Written(t) + " is not a valid date");
  }
  return false;
}

}  // namespace lumetra::dates::natural_date
