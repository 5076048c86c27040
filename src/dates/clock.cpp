/*
 * Reads a time of day from a single word. ClockOf works inward from the end of the word: it strips
 * a zone or else a meridiem, then tries the "h", dotted and colon shapes on what is left, so each
 * later step sees a shorter word. CompactClockOf handles bare digits and is separate because such
 * a word could equally be a year or another number.
 */
#include "dates/clock.h"

#include <string>
#include <vector>

#include "dates/words.h"
#include "dates/zones.h"
#include "util/strings.h"

namespace lumetra::dates::natural_date {

using util::Split;
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Removes a meridiem written against the digits ("3:04pm", "11:00a.m.") and returns it.
char TakeMeridiem(std::string_view& word) {
  for (std::string_view m : {"a.m.", "p.m.", "a.m", "p.m", "am", "pm", "a", "p"}) {
    // The digit test keeps words such as "10sep" whole, and the size test keeps the index in
    // range.
    if (word.size() > m.size() && word.ends_with(m) && IsDigit(word[word.size() - m.size() - 1])) {
      word.remove_suffix(m.size());
      return m[0];
    }
  }
  return '\0';
}

}  // namespace

std::optional<ClockWord> ClockOf(std::string_view word, bool dotted) {
  ClockWord clock;
  if (word.empty() || !IsDigit(word[0])) return std::nullopt;
  // Zone: a final "z", or a sign after the clock digits.
  if (word.back() == 'z') {
    clock.offset_seconds = 0;
    word.remove_suffix(1);
  } else if (std::size_t sign = word.find_first_of("+-"); sign != std::string_view::npos) {
    // The sign stays in the text passed on. An unreadable offset does not end the parse but is
    // flagged, so the caller can tell it from no offset. A date such as "2024-01-02" is also split
    // here, and then fails below because "2024" has neither colon nor dot.
    clock.offset_seconds = SignedOffset(word.substr(sign));
    clock.offset_malformed = !clock.offset_seconds;
    word = word.substr(0, sign);
  } else {
    clock.meridiem = TakeMeridiem(word);
  }
  // "10h11": hours and minutes around an "h".
  if (std::size_t h = word.find('h'); h != std::string_view::npos) {
    std::optional<int> hour = Digits(word.substr(0, h), 1, 2);
    std::optional<int> minute = Digits(word.substr(h + 1), 2, 2);
    // The "h" shape is a 24-hour one, so a meridiem beside it is refused; a zone is allowed.
    if (!hour || !minute || clock.meridiem != '\0') return std::nullopt;
    clock.time = calendar::ClockTime{*hour, *minute, 0, 0};
    return clock;
  }
  // "13.12" after a date, or "11.30am".
  if (word.find(':') == std::string_view::npos) {
    const std::size_t dot = word.find('.');
    // A bare "13.12" could be a date, so it needs the caller's word or a meridiem. An hour alone,
    // such as "3pm", has no dot and is refused here as well.
    if (dot == std::string_view::npos || (!dotted && clock.meridiem == '\0')) return std::nullopt;
    std::optional<int> hour = Digits(word.substr(0, dot), 1, 2);
    std::optional<int> minute = Digits(word.substr(dot + 1), 2, 2);
    if (!hour || !minute || clock.offset_seconds || clock.offset_malformed) return std::nullopt;
    clock.time = calendar::ClockTime{*hour, *minute, 0, 0};
    return clock;
  }
  // Fraction of a second.
  std::string_view fraction;
  if (std::size_t dot = word.find('.'); dot != std::string_view::npos) {
    fraction = word.substr(dot + 1);
    word = word.substr(0, dot);
    // Nine digits is the limit because nanos holds nothing finer.
    if (fraction.empty() || fraction.size() > 9 || !Digits(fraction, 1, 9)) return std::nullopt;
  }
  std::vector<std::string> parts = Split(word, ":");
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  // A fraction belongs to seconds, so "15:04.5" is refused.
  if (!fraction.empty() && parts.size() != 3) return std::nullopt;
  std::optional<int> hour = Digits(parts[0], 1, 2);
  std::optional<int> minute = Digits(parts[1], 2, 2);
  std::optional<int> second = parts.size() == 3 ? Digits(parts[2], 2, 2) : 0;
  if (!hour || !minute || !second) return std::nullopt;
  clock.time = calendar::ClockTime{*hour, *minute, *second, 0};
  // The first digit is worth 100,000,000 ns and each next one a tenth of that: "123" gives
  // 123,000,000.
  std::int64_t scale = 100'000'000;
  for (char c : fraction) {
    clock.time.nanos += (c - '0') * scale;
    scale /= 10;
  }
  return clock;
}

std::optional<calendar::ClockTime> CompactClockOf(std::string_view word) {
  if (word.size() == 3 || word.size() == 4) {
    // The last two digits are the minutes and the rest is the hour, so "730" is 7:30 and "0730"
    // the same. Five digits match neither branch and are refused.
    std::optional<int> hour = Digits(word.substr(0, word.size() - 2), 1, 2);
    std::optional<int> minute = Digits(word.substr(word.size() - 2), 2, 2);
    if (hour && minute) return calendar::ClockTime{*hour, *minute, 0, 0};
  } else if (word.size() == 6) {
    std::optional<int> hour = Digits(word.substr(0, 2), 2, 2);
    std::optional<int> minute = Digits(word.substr(2, 2), 2, 2);
    std::optional<int> second = Digits(word.substr(4), 2, 2);
    if (hour && minute && second) return calendar::ClockTime{*hour, *minute, *second, 0};
  }
  return std::nullopt;
}

}  // namespace lumetra::dates::natural_date
