// Times of day and the zones written after them.
#include "dates/clock.h"
#include "dates/grammar.h"
#include "dates/zones.h"
#include "util/strings.h"

namespace lumetra::dates::natural_date {

using calendar::ClockTime;

// Reads a clock word, then am/pm, then a zone, and succeeds when these use up all of t. In "3 pm
// est" the index i passes three words and the hour becomes 15.
std::optional<TimeOfDay> Grammar::TimeOf(Tokens t, bool expected) {
  if (t.size() == 1 && (Is(t[0], "noon") || Is(t[0], "midday"))) {
    return TimeOfDay{ClockTime{12, 0, 0, 0}, {}};
  }
  if (t.size() == 1 && Is(t[0], "midnight")) return TimeOfDay{ClockTime{}, {}};
  if (t.empty()) return std::nullopt;
  ClockWord clock;
  std::size_t i = 1;
  // Looked up before the first word is read, because a bare "3" counts as an hour just when am or
  // pm follows.
  const std::optional<char> meridiem_next =
      t.size() >= 2 ? natural_date::MeridiemOf(t[1].word) : std::nullopt;
  if (std::optional<ClockWord> word = natural_date::ClockOf(t[0].word, expected)) {
    clock = *word;
  } else if (std::optional<int> hour = natural_date::Digits(t[0].word, 1, 2);
             hour && meridiem_next) {
    clock.time.hour = *hour;  // "3 pm", "11a": the meridiem is read below
  } else if (std::optional<ClockTime> compact = natural_date::CompactClockOf(t[0].word);
             compact && (meridiem_next || (expected && t[0].word.size() != 3))) {
    // In this branch three digits such as "730" need am or pm after them, even when a time is
    // expected.
    clock.time = *compact;  // "0730am", or "1730" after a date
  } else {
    return std::nullopt;
  }
  if (i < t.size() && clock.meridiem == '\0' && !clock.offset_seconds && meridiem_next) {
    clock.meridiem = *meridiem_next;
    ++i;
  }
  if (i < t.size() && !clock.offset_seconds && !clock.offset_malformed) {
    std::size_t used = 0;
    clock.offset_seconds = ZoneAt(t, i, used);
    // Whatever follows the clock and am/pm has to be a zone. "3pm yesterday" stops here, and
    // DateAndTime then splits it.
    if (!clock.offset_seconds) return std::nullopt;
    i += used;
  } else if (i < t.size() && clock.offset_seconds) {
    // "15:04:05z (UTC)": a comment after the zone.
    while (i < t.size() && t[i].in_parens) ++i;
  }
  if (i != t.size()) return std::nullopt;
  // Checked once all words are used, so a phrase with more words behind the clock fails without a
  // complaint and other splits can be tried.
  if (clock.offset_malformed) {
    Complain(Written(t) + " has a time zone offset that is not +hh:mm, +hhmm or +hh");
    return std::nullopt;
  }
  ClockTime& time = clock.time;
  if (clock.meridiem != '\0') {
    // Has to precede the conversion below, which would turn 13 pm into a valid 13.
    if (time.hour < 1 || time.hour > 12) {
      Complain(Written(t) + " is not a valid time of day");
      return std::nullopt;
    }
    // The remainder makes 12 count as 0: 12 am gives 0, 12 pm gives 12 and 3 pm gives 15.
    time.hour = time.hour % 12 + (clock.meridiem == 'p' ? 12 : 0);
  }
  // Also checks minutes and seconds of am/pm times. Neither 24:00 nor a 60th second is accepted.
  if (time.hour > 23 || time.minute > 59 || time.second > 59) {
    Complain(Written(t) + " is not a valid time of day");
    return std::nullopt;
  }
  return TimeOfDay{time, clock.offset_seconds};
}

// "UTC", "EST", "GMT+2", "UTC+5:30", "+01:00", "- 0700", "GMT+0800 (CST)".
std::optional<std::int64_t> Grammar::ZoneAt(Tokens t, std::size_t i, std::size_t& used) {
  // The caller makes sure that t[i] exists. An empty result leaves used unchanged.
  std::optional<std::int64_t> offset;
  const std::size_t start = i;
  const std::string_view word = t[i].word;
  if (word == "utc" || word == "gmt" || word == "ut") {
    offset = 0;
    ++i;
    // The sign has to touch the digits. In "utc + 2" the zone is plain UTC with one word used, and
    // the words left over make TimeOf fail.
    if (i + 1 < t.size() && (Is(t[i], "+") || Is(t[i], "-")) && t[i].end == t[i + 1].begin) {
      std::optional<std::int64_t> shift = OffsetDigits(t[i + 1].word, true);
      if (!shift) return std::nullopt;
      // The sign is applied here, so "UTC-5" gives -18000 seconds.
      offset = Is(t[i], "-") ? -*shift : *shift;
      i += 2;
    }
  } else if ((offset = ZoneAbbreviation(word))) {
    ++i;
  } else if (IsAmbiguousZone(word)) {
    Complain(Written(t.subspan(i, 1)) +
             " names more than one time zone: write its offset instead, such as +05:30");
    return std::nullopt;
  } else if (i + 1 < t.size() && (word == "+" || word == "-") && t[i].end == t[i + 1].begin &&
             (i == 0 || t[i - 1].end < t[i].begin)) {
    // "13:51:39 -0700"; in "10:00-11:00" the dash joins two times.
    std::optional<std::int64_t> shift = OffsetDigits(t[i + 1].word, false);
    if (!shift) return std::nullopt;
    offset = word == "-" ? -*shift : *shift;
    i += 2;
  } else if ((offset = SignedOffset(word))) {
    ++i;
  } else {
    return std::nullopt;
  }
  // The zone's name in parentheses after it, as in "GMT+0800 (CST)": a comment.
  while (i < t.size() && t[i].in_parens && !t[start].in_parens) ++i;
  used = i - start;
  return offset;
}

// With an offset the instant does not depend on the process's time zone, and day has to be the
// date in the written zone, as Floating works it out.
TimePoint Grammar::At(const calendar::Day& day, const TimeOfDay& time) const {
  if (time.offset_seconds) return calendar::FromOffset(day, time.clock, *time.offset_seconds);
  return calendar::FromLocal(day, time.clock);
}

}  // namespace lumetra::dates::natural_date
