/*
 * Turns single words of a date text into numbers, either by looking them up in fixed tables of
 * names or by matching their digits and punctuation against set shapes. Comparisons are exact and
 * the tables are in lower case, so words must be lower-cased first, as Tokenize does. A word that
 * does not fit gives nullopt, which lets a caller try one reading after another. Digits reads the
 * short fields of dates, clock times and offsets, while Count handles numbers of any length.
 */
#include "util/natural_date_words.h"

#include <array>
#include <utility>

#include "util/strings.h"

namespace lumetra::util::natural_date {
namespace {

template <std::size_t N>
std::optional<int> Lookup(const std::array<std::pair<std::string_view, int>, N>& table,
                          std::string_view word) {
  // One final dot is dropped, so "sept." finds "sept"; a lone "." becomes empty and matches no
  // name.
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

// The numbers are positions in the enum Unit, which UnitOf casts to directly, so the two must
// change together. A bare "m" is a minute; a month has to be spelled out.
constexpr std::array<std::pair<std::string_view, int>, 27> kUnits = {{
    {"s", 0},   {"sec", 0},  {"secs", 0},   {"second", 0},  {"seconds", 0}, {"m", 1},
    {"min", 1}, {"mins", 1}, {"minute", 1}, {"minutes", 1}, {"h", 2},       {"hr", 2},
    {"hrs", 2}, {"hour", 2}, {"hours", 2},  {"d", 3},       {"day", 3},     {"days", 3},
    {"w", 4},   {"week", 4}, {"weeks", 4},  {"month", 5},   {"months", 5},  {"y", 6},
    {"yr", 6},  {"year", 6}, {"years", 6},
}};

bool AllDigits(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "hh:mm", "hhmm" or "hh" after a sign; nullopt when malformed.
std::optional<std::int64_t> SignedOffset(std::string_view text) {
  if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  text.remove_prefix(1);
  // Only minutes starts at 0, for the "hh" form that has none. Hours stays empty when the length
  // fits no form, so "+1" and "+100" are refused by the check below.
  std::optional<int> hours, minutes = 0;
  if (text.size() == 5 && text[2] == ':') {
    hours = Digits(text.substr(0, 2), 2, 2);
    minutes = Digits(text.substr(3), 2, 2);
  } else if (text.size() == 4) {
    hours = Digits(text.substr(0, 2), 2, 2);
    minutes = Digits(text.substr(2), 2, 2);
  } else if (text.size() == 2) {
    hours = Digits(text, 2, 2);
  }
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  // The sign applies to the whole sum: "-0530" gives -(5 * 3600 + 30 * 60) = -19800 seconds.
  return sign * (*hours * 3600 + *minutes * 60);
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

// The length limit also guards the sum below: up to nine digits are sure to fit an int, so
// max_digits should not go above that. Leading zeros count towards the length.
std::optional<int> Digits(std::string_view word, std::size_t min_digits, std::size_t max_digits) {
  if (word.size() < min_digits || word.size() > max_digits || !AllDigits(word)) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : word) value = value * 10 + (c - '0');
  return value;
}

std::optional<std::int64_t> Count(std::string_view word) {
  if (word == "a" || word == "an") return 1;
  if (!AllDigits(word)) return std::nullopt;
  constexpr std::int64_t kCeiling = 1'000'000'000'000'000;  // beyond every limit of the grammar
  std::int64_t value = 0;
  for (char c : word) {
    value = value * 10 + (c - '0');
    // Stopping here keeps the sum from overflowing however long the word is: value is below 10^15
    // before each step, so the next result is below 10^16, well inside 64 bits.
    if (value >= kCeiling) return kCeiling;
  }
  return value;
}

std::optional<calendar::Day> NumericDate(std::string_view word) {
  // Each separator is tried alone, so a word that mixes them, such as "2024-01/02", never splits
  // into three parts and is refused.
  for (char separator : {'-', '/'}) {
    std::vector<std::string> parts = Split(word, std::string_view(&separator, 1));
    if (parts.size() != 3) continue;
    // Year first: 2024-01-02, 2024/01/02.
    std::optional<int> year = Digits(parts[0], 4, 4);
    std::optional<int> month = Digits(parts[1], 1, 2);
    std::optional<int> day = Digits(parts[2], 1, 2);
    if (year && month && day) return calendar::Day{*year, *month, *day};
    // Day first, only with slashes: 02/01/2024.
    if (separator == '/') {
      day = Digits(parts[0], 1, 2);
      month = Digits(parts[1], 1, 2);
      year = Digits(parts[2], 4, 4);
      if (year && month && day) return calendar::Day{*year, *month, *day};
    }
  }
  return std::nullopt;
}

std::optional<ClockWord> ClockOf(std::string_view word) {
  ClockWord clock;
  if (word.empty() || word[0] < '0' || word[0] > '9') return std::nullopt;
  // Zone: a final "z", or a sign after the clock digits.
  if (word.back() == 'z') {
    clock.offset_seconds = 0;
    word.remove_suffix(1);
  } else if (std::size_t sign = word.find_first_of("+-"); sign != std::string_view::npos) {
    clock.offset_seconds = SignedOffset(word.substr(sign));
    // Marks a zone that was written but unreadable, which an empty offset_seconds alone could not
    // tell from no zone at all. The clock time is still returned, so callers have to look at this
    // flag.
    clock.offset_malformed = !clock.offset_seconds;
    word = word.substr(0, sign);
  } else if (word.size() > 2 && (word.ends_with("am") || word.ends_with("pm"))) {
    clock.meridiem = word[word.size() - 2];
    word.remove_suffix(2);
  }
  // Fraction of a second.
  std::string_view fraction;
  if (std::size_t dot = word.find('.'); dot != std::string_view::npos) {
    fraction = word.substr(dot + 1);
    word = word.substr(0, dot);
    if (fraction.empty() || fraction.size() > 9 || !AllDigits(fraction)) return std::nullopt;
  }
  std::vector<std::string> parts = Split(word, ":");
  // At least one colon is needed, so a bare "15" or "3pm" is not a clock word; Tokenize splits the
  // latter into "3" and "pm" anyway.
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  // A fraction belongs to the seconds, so "15:04.5" is refused.
  if (!fraction.empty() && parts.size() != 3) return std::nullopt;
  std::optional<int> hour = Digits(parts[0], 1, 2);
  std::optional<int> minute = Digits(parts[1], 2, 2);
  std::optional<int> second = parts.size() == 3 ? Digits(parts[2], 2, 2) : 0;
  if (!hour || !minute || !second) return std::nullopt;
  clock.time = calendar::ClockTime{*hour, *minute, *second, 0};
  std::int64_t scale = 100'000'000;
  for (char c : fraction) {
    // Each digit weighs a tenth of the one before: ".123" adds 100,000,000, 20,000,000 and
    // 3,000,000 nanoseconds. The limit of nine digits means the last one still has a scale of at
    // least 1.
    clock.time.nanos += (c - '0') * scale;
    scale /= 10;
  }
  return clock;
}

std::optional<std::int64_t> OffsetOf(std::string_view word) {
  if (word == "z" || word == "utc" || word == "gmt") return 0;
  return SignedOffset(word);
}

}  // namespace lumetra::util::natural_date
