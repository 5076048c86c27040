/*
 * Recognises single words of a date text and turns them into numbers, units or date fields,
 * answering with an empty optional when a word does not fit. Names go through constant tables;
 * numeric shapes go through Digits, which bounds the length, or BoundedNumber, which caps the
 * value. The functions keep no state and can be called in any order. One word may satisfy several
 * of them, as "a" is both a meridiem and a count of one, and the choice is left to the caller. The
 * tables are lower case and compared exactly, so words must arrive in lower case.
 */
#include "dates/words.h"

#include <array>
#include <utility>
#include <vector>

#include "util/strings.h"

namespace lumetra::dates::natural_date {

using util::Split;
namespace {

// Drops one trailing dot before a linear search, which lets "sept." and "min." match without
// entries of their own.
template <std::size_t N>
std::optional<int> Lookup(const std::array<std::pair<std::string_view, int>, N>& table,
                          std::string_view word) {
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  for (const auto& [name, value] : table) {
    if (name == word) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, int>, 24> kMonths = {{
    {"january", 1},   {"jan", 1},   {"february", 2},  {"feb", 2},      {"march", 3},
    {"mar", 3},       {"april", 4}, {"apr", 4},       {"may", 5},      {"june", 6},
    {"jun", 6},       {"july", 7},  {"jul", 7},       {"august", 8},   {"aug", 8},
    {"september", 9}, {"sep", 9},   {"sept", 9},      {"october", 10}, {"oct", 10},
    {"november", 11}, {"nov", 11},  {"december", 12}, {"dec", 12},
}};

constexpr std::array<std::pair<std::string_view, int>, 17> kWeekdays = {{
    {"monday", 0},
    {"mon", 0},
    {"tuesday", 1},
    {"tue", 1},
    {"tues", 1},
    {"wednesday", 2},
    {"wed", 2},
    {"thursday", 3},
    {"thu", 3},
    {"thur", 3},
    {"thurs", 3},
    {"friday", 4},
    {"fri", 4},
    {"saturday", 5},
    {"sat", 5},
    {"sunday", 6},
    {"sun", 6},
}};

// The numbers are the positions of the Unit enumerators, which UnitOf casts back, so table and
// enum must change together. A lone "m" is a minute; a month needs at least "mo".
constexpr std::array<std::pair<std::string_view, int>, 32> kUnits = {{
    {"s", 0},    {"sec", 0},   {"secs", 0},   {"second", 0},  {"seconds", 0}, {"m", 1},
    {"min", 1},  {"mins", 1},  {"minute", 1}, {"minutes", 1}, {"h", 2},       {"hr", 2},
    {"hrs", 2},  {"hour", 2},  {"hours", 2},  {"d", 3},       {"day", 3},     {"days", 3},
    {"w", 4},    {"wk", 4},    {"wks", 4},    {"week", 4},    {"weeks", 4},   {"mo", 5},
    {"mos", 5},  {"month", 5}, {"months", 5}, {"y", 6},       {"yr", 6},      {"yrs", 6},
    {"year", 6}, {"years", 6},
}};

constexpr std::array<std::pair<std::string_view, int>, 20> kSmallNumbers = {{
    {"zero", 0},     {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},
    {"five", 5},     {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},
    {"ten", 10},     {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
    {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
}};

constexpr std::array<std::pair<std::string_view, int>, 8> kTens = {{
    {"twenty", 20},
    {"thirty", 30},
    {"forty", 40},
    {"fifty", 50},
    {"sixty", 60},
    {"seventy", 70},
    {"eighty", 80},
    {"ninety", 90},
}};

constexpr std::string_view kHedges[] = {"about",   "around", "approximately", "approx",
                                        "roughly", "nearly", "almost",        "circa",
                                        "ca",      "some",   "just",          "right"};

// Words of the grammar that no table above holds.
constexpr std::string_view kGrammarWords[] = {
    "now",      "today",   "yesterday", "tomorrow", "ago",     "in",        "at",
    "@",        "on",      "of",        "the",      "by",      "before",    "after",
    "from",     "later",   "earlier",   "last",     "next",    "this",      "past",
    "previous", "since",   "to",        "until",    "till",    "between",   "and",
    "half",     "noon",    "midday",    "midnight", "morning", "afternoon", "evening",
    "night",    "tonight", "eod",       "cob",      "end",     "+",         "-"};

bool AllDigits(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects digits only, as AllDigits checks. Testing the ceiling after each digit keeps the value
// below 10^15 before the next multiplication, so it stays below 10^16 and cannot overflow, however
// long the word is.
std::int64_t BoundedNumber(std::string_view digits) {
  constexpr std::int64_t kCeiling = 1'000'000'000'000'000;  // beyond every limit of the grammar
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value >= kCeiling) return kCeiling;
  }
  return value;
}

}  // namespace

std::optional<int> MonthNumber(std::string_view word) {
  return Lookup(kMonths, word);
}
std::optional<int> WeekdayNumber(std::string_view word) {
  return Lookup(kWeekdays, word);
}

std::optional<Unit> UnitOf(std::string_view word) {
  std::optional<int> unit = Lookup(kUnits, word);
  if (!unit) return std::nullopt;
  return static_cast<Unit>(*unit);
}

bool IsOrdinalSuffix(std::string_view word) {
  return word == "st" || word == "nd" || word == "rd" || word == "th";
}

// No dot is stripped here, so the dotted forms are listed one by one, with and without the last
// dot.
std::optional<char> MeridiemOf(std::string_view word) {
  for (std::string_view m : {"am", "a.m.", "a.m", "a"}) {
    if (word == m) return 'a';
  }
  for (std::string_view m : {"pm", "p.m.", "p.m", "p"}) {
    if (word == m) return 'p';
  }
  return std::nullopt;
}

bool IsHedge(std::string_view word) {
  // As in Lookup, one trailing dot is ignored, so "approx." and "ca." are hedges too.
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  for (std::string_view hedge : kHedges) {
    if (word == hedge) return true;
  }
  return false;
}

bool IsKnownWord(std::string_view word) {
  if (word.empty()) return false;
  const char c = word[0];
  // The first character settles it: "7xyz" counts as known whether or not it can be read as a
  // number or a date.
  if ((c >= '0' && c <= '9') || c == '@' || c == '+' || c == '-') return true;
  for (std::string_view known : kGrammarWords) {
    if (word == known) return true;
  }
  // The optionals are tested for presence, not value, so "monday" and "zero" count although they
  // stand for 0.
  return MonthNumber(word) || WeekdayNumber(word) || UnitOf(word) || IsOrdinalSuffix(word) ||
         MeridiemOf(word) || IsHedge(word) || QuantityOf(word) || TensWord(word);
}

// Refuses signs, and refuses an empty word even when `min_digits` is 0. The value is built in an
// int, so `max_digits` must not exceed 9; the calls in this file pass at most 2 or 4.
std::optional<int> Digits(std::string_view word, std::size_t min_digits, std::size_t max_digits) {
  if (word.size() < min_digits || word.size() > max_digits || !AllDigits(word)) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : word) value = value * 10 + (c - '0');
  return value;
}

std::optional<Quantity> QuantityOf(std::string_view word) {
  if (word == "a" || word == "an") return Quantity{1, 0};
  if (std::optional<int> small = Lookup(kSmallNumbers, word)) return Quantity{*small, 0};
  if (std::optional<int> tens = TensWord(word)) return Quantity{*tens, 0};
  // "twenty-five"
  if (std::size_t dash = word.find('-'); dash != std::string_view::npos) {
    // Cut at the first dash, "twenty-five" gives 20 + 5 = 25. "twenty-ten" fails because UnitsWord
    // stops at nine. A word with a dash that gets this far is never tried as a decimal.
    std::optional<int> tens = TensWord(word.substr(0, dash));
    std::optional<int> units = UnitsWord(word.substr(dash + 1));
    if (tens && units) return Quantity{*tens + *units, 0};
    return std::nullopt;
  }
  std::string_view whole = word, fraction;
  if (std::size_t point = word.find_first_of(".,"); point != std::string_view::npos) {
    whole = word.substr(0, point);
    fraction = word.substr(point + 1);
    // A point or comma needs digits on both sides: "5." fails here and ".5" at the test of the
    // whole part.
    if (!AllDigits(fraction)) return std::nullopt;
  }
  if (!AllDigits(whole)) return std::nullopt;
  Quantity q{BoundedNumber(whole), 0};
  std::int64_t scale = 100'000;
  for (std::size_t i = 0; i < fraction.size() && i < 6; ++i, scale /= 10) {
    // The first digit weighs 100000, the next 10000: "2.25" gives 2 whole and 200000 + 50000 =
    // 250000 millionths. Digits after the sixth are dropped without rounding.
    q.millionths += (fraction[i] - '0') * scale;
  }
  return q;
}

std::optional<int> TensWord(std::string_view word) {
  return Lookup(kTens, word);
}

std::optional<int> UnitsWord(std::string_view word) {
  std::optional<int> n = Lookup(kSmallNumbers, word);
  // Zero, ten and the teens are left out, since none of them can follow a tens word.
  if (!n || *n < 1 || *n > 9) return std::nullopt;
  return n;
}

std::optional<NumericDateWord> NumericDateOf(std::string_view word) {
  // A date must use one separator throughout: "13-12/2026" fits none of the three splits.
  for (char separator : {'-', '/', '.'}) {
    std::vector<std::string> parts = Split(word, std::string_view(&separator, 1));
    // The length of the first field decides the order: four digits are a year, one or two a day,
    // so the two readings cannot both match.
    if (parts.size() == 3) {
      // Year first: 2024-01-02, 2024/01/02, 2024.01.02.
      std::optional<int> year = Digits(parts[0], 4, 4);
      std::optional<int> month = Digits(parts[1], 1, 2);
      std::optional<int> day = Digits(parts[2], 1, 2);
      if (year && month && day) return NumericDateWord{true, *month, *day, *year, separator};
      // Day first: 13/12/2026, 13-12-2026, 13.12.26 (two-digit years: 1969-2068).
      std::optional<int> first = Digits(parts[0], 1, 2);
      std::optional<int> second = Digits(parts[1], 1, 2);
      year = Digits(parts[2], 4, 4);
      if (!year) {
        if (std::optional<int> short_year = Digits(parts[2], 2, 2)) {
          // 26 becomes 2026 and 68 becomes 2068, while 69 becomes 1969.
          year = *short_year + (*short_year < 69 ? 2000 : 1900);
        }
      }
      if (first && second && year) return NumericDateWord{false, *first, *second, *year, separator};
    } else if (parts.size() == 2 && separator != '-') {
      // Day and month without a year: 13/12, 13.12 (with dots two digits each: "1.5" is a
      // number).
      const std::size_t fewest = separator == '.' ? 2 : 1;
      // Dashes do not get here, so "10-11" is no date. With a slash "1/5" passes; with a dot it
      // takes "01.05".
      std::optional<int> first = Digits(parts[0], fewest, 2);
      std::optional<int> second = Digits(parts[1], fewest, 2);
      if (first && second) return NumericDateWord{false, *first, *second, std::nullopt, separator};
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> EpochSecondsOf(std::string_view word) {
  // Ten digits are at most 9999999999, well under the ceiling, so the value is exact. Any other
  // length needs the "@".
  if (word.size() == 10 && AllDigits(word)) return BoundedNumber(word);
  if (!word.starts_with('@')) return std::nullopt;
  word.remove_prefix(1);
  const bool negative = word.starts_with('-');
  // Removes one sign at most: "@-5" leaves "5" and gives -5, while "@", "@-" and "@--5" fail the
  // digit test that follows.
  if (negative || word.starts_with('+')) word.remove_prefix(1);
  if (!AllDigits(word)) return std::nullopt;
  const std::int64_t value = BoundedNumber(word);
  // The cap is applied before the sign, so results stay within 10^15 on either side of zero.
  return negative ? -value : value;
}

}  // namespace lumetra::dates::natural_date
