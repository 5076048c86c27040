// Counts of units before and after an anchor: "2 hours ago", "in 3 days", "now - 2 hours",
// "yesterday + 30m", "5 hours before noon", "4 days before".
#include "dates/grammar.h"
#include "util/strings.h"

namespace lumetra::dates::natural_date {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

// How far from the reference a relative expression may reach (the clock's instants cover it).
constexpr std::int64_t kReachDays = 200 * 366;
constexpr std::int64_t kReachSeconds = kReachDays * 86400;

bool IsSign(const Token& token) {
  return Is(token, "+") || Is(token, "-");
}

}  // namespace

std::optional<Grammar::Amount> Grammar::AmountAt(Tokens t, std::size_t i) {
  if (i >= t.size()) return std::nullopt;
  std::optional<Quantity> quantity;
  std::size_t used = 1;
  if (Is(t[i], "half") && i + 1 < t.size() && (Is(t[i + 1], "a") || Is(t[i + 1], "an"))) {
    quantity = Quantity{0, 500'000};
    used = 2;
  } else if (std::optional<int> tens = natural_date::TensWord(t[i].word);
             tens && i + 1 < t.size() && natural_date::UnitsWord(t[i + 1].word)) {
    quantity = Quantity{*tens + *natural_date::UnitsWord(t[i + 1].word), 0};
    used = 2;
  } else {
    quantity = natural_date::QuantityOf(t[i].word);
  }
  if (!quantity || i + used >= t.size()) return std::nullopt;
  std::optional<Unit> unit = natural_date::UnitOf(t[i + used].word);
  if (!unit) return std::nullopt;
  return Amount{*quantity, *unit, used + 1};
}

std::optional<std::vector<Grammar::Amount>> Grammar::Amounts(Tokens t) {
  std::vector<Amount> amounts;
  std::size_t i = 0;
  while (i < t.size()) {
    if (!amounts.empty() && Is(t[i], "and")) ++i;
    std::optional<Amount> amount = AmountAt(t, i);
    if (!amount) return std::nullopt;
    amounts.push_back(*amount);
    i += amount->used;
  }
  if (amounts.empty()) return std::nullopt;
  return amounts;
}

// Seconds, minutes and hours exactly; days and weeks as calendar days and months and years as
// calendar months, keeping the local clock time. A fraction of a day or a week is exact hours.
std::optional<TimePoint> Grammar::Shift(TimePoint from, const Amount& amount, int sign, Tokens t) {
  const Quantity& q = amount.quantity;
  const auto too_far = [&]() -> std::optional<TimePoint> {
    Complain(Written(t) + " is too far from now");
    return std::nullopt;
  };
  const auto exact = [&](std::int64_t per) -> std::optional<TimePoint> {
    if (q.whole > kReachSeconds / per) return too_far();
    const nanoseconds fraction(q.millionths * per * 1000);
    return from + sign * (seconds(q.whole * per) + fraction);
  };
  switch (amount.unit) {
    case Unit::kSecond:
      return exact(1);
    case Unit::kMinute:
      return exact(60);
    case Unit::kHour:
      return exact(3600);
    case Unit::kDay:
    case Unit::kWeek: {
      const std::int64_t per = amount.unit == Unit::kDay ? 1 : 7;
      if (q.whole > kReachDays / per) return too_far();
      const TimePoint whole = AddCalendarDays(from, sign * q.whole * per);
      return whole + sign * nanoseconds(q.millionths * per * 86'400'000);
    }
    case Unit::kMonth:
    case Unit::kYear: {
      if (q.millionths != 0) {
        Complain(Written(t) + " has a fraction of a month or a year: use days or weeks");
        return std::nullopt;
      }
      const std::int64_t per = amount.unit == Unit::kMonth ? 1 : 12;
      if (q.whole > kReachDays / 31 / per) return too_far();
      calendar::Day day;
      calendar::ClockTime clock;
      calendar::ToLocal(from, day, clock);
      return calendar::FromLocal(calendar::AddMonths(day, sign * q.whole * per), clock);
    }
  }
  return std::nullopt;
}

std::optional<Reading> Grammar::Arithmetic(Tokens t) {
  if (t.size() < 2) return std::nullopt;
  // The anchor, the amounts and their direction.
  Tokens anchor, counted;
  int sign = 0;
  bool terms = false;  // "now - 2 hours + 30m": each amount has its own sign
  const std::string_view last = t.back().word;
  if (last == "ago" || last == "before" || last == "earlier") {
    sign = -1;  // "2 hours ago", "4 days before": before now
    counted = t.first(t.size() - 1);
  } else if (last == "later" || last == "after") {
    sign = 1;
    counted = t.first(t.size() - 1);
  } else if (Is(t[0], "in")) {
    sign = 1;
    counted = t.subspan(1);
  } else {
    for (std::size_t k = 0; k + 1 < t.size() && sign == 0; ++k) {
      if (Is(t[k], "before")) sign = -1;
      if (Is(t[k], "after") || Is(t[k], "from")) sign = 1;
      if (sign != 0) {
        counted = t.first(k);  // "5 hours before noon", "2 hours from now"
        anchor = t.subspan(k + 1);
      }
    }
    if (sign == 0) {
      for (std::size_t k = 0; k + 2 < t.size() && !terms; ++k) {
        if (!IsSign(t[k]) || (k > 0 && IsSign(t[k - 1]))) continue;
        anchor = t.first(k);
        counted = t.subspan(k);
        terms = true;
      }
      if (!terms) return std::nullopt;
    }
  }
  // Amounts, each with its sign when written as terms.
  std::vector<std::pair<Amount, int>> steps;
  if (terms) {
    std::size_t i = 0;
    while (i < counted.size()) {
      if (!IsSign(counted[i])) return std::nullopt;
      const int step_sign = Is(counted[i], "-") ? -1 : 1;
      std::optional<Amount> amount = AmountAt(counted, i + 1);
      if (!amount) return std::nullopt;
      steps.emplace_back(*amount, step_sign);
      i += 1 + amount->used;
    }
  } else {
    std::optional<std::vector<Amount>> amounts = Amounts(counted);
    if (!amounts) return std::nullopt;
    for (const Amount& amount : *amounts) steps.emplace_back(amount, sign);
  }
  Reading base{DateRange{reference_}};
  if (!anchor.empty()) {
    std::optional<Reading> read = Span(anchor);
    if (!read) return std::nullopt;
    base = *read;
  }
  const auto apply = [&](const Reading& from) -> std::optional<TimePoint> {
    TimePoint when = from.span.start;
    for (const auto& [amount, step_sign] : steps) {
      std::optional<TimePoint> shifted = Shift(when, amount, step_sign, t);
      if (!shifted) return std::nullopt;
      when = *shifted;
    }
    return when;
  };
  std::optional<TimePoint> result = apply(base);
  // "4pm - 3 days", "five hours after 12 pm": a time of day without a date is today's, unless
  // the result would then come after now.
  if (result && base.floating && *result > reference_) result = apply(Earlier(base, 1));
  if (!result) return std::nullopt;
  return Reading{DateRange{*result}};
}

}  // namespace lumetra::dates::natural_date
