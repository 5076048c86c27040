/*
 * Turns zone abbreviations and numeric offsets into seconds east of UTC. Abbreviations are matched
 * exactly against a constant table, so they must arrive in lower case and without a trailing dot.
 * SignedOffset takes off the sign and leaves the digits to OffsetDigits, which also serves callers
 * that have read the sign already. Input that fits no form gives an empty optional.
 */
#include "dates/zones.h"

#include <array>
#include <utility>

#include "dates/words.h"

namespace lumetra::dates::natural_date {
namespace {

// The minutes take the sign of the hours: H(-3, 30) is -10800 - 1800 = -12600, not -9000.
constexpr std::int64_t H(int hours, int minutes = 0) {
  return hours * 3600 + (hours < 0 ? -minutes : minutes) * 60;
}

// The abbreviations a date may carry after its time. Where an abbreviation names two zones the
// table keeps the one of RFC 2822 (CST is US Central) or of English-speaking use (BST is British
// Summer Time); IST and AST are refused instead (see kAmbiguousZones).
constexpr std::array<std::pair<std::string_view, std::int64_t>, 37> kZoneAbbreviations = {{
    {"z", 0},        {"ut", 0},          {"utc", 0},          {"gmt", 0},         {"wet", 0},
    {"west", H(1)},  {"bst", H(1)},      {"cet", H(1)},       {"cest", H(2)},     {"eet", H(2)},
    {"eest", H(3)},  {"msk", H(3)},      {"nst", H(-3, 30)},  {"ndt", H(-2, 30)}, {"adt", H(-3)},
    {"est", H(-5)},  {"edt", H(-4)},     {"cst", H(-6)},      {"cdt", H(-5)},     {"mst", H(-7)},
    {"mdt", H(-6)},  {"pst", H(-8)},     {"pdt", H(-7)},      {"akst", H(-9)},    {"akdt", H(-8)},
    {"hst", H(-10)}, {"sgt", H(8)},      {"hkt", H(8)},       {"awst", H(8)},     {"jst", H(9)},
    {"kst", H(9)},   {"acst", H(9, 30)}, {"acdt", H(10, 30)}, {"aest", H(10)},    {"aedt", H(11)},
    {"nzst", H(12)}, {"nzdt", H(13)},
}};

constexpr std::string_view kAmbiguousZones[] = {"ist", "ast"};

}  // namespace

std::optional<std::int64_t> ZoneAbbreviation(std::string_view word) {
  for (const auto& [name, offset] : kZoneAbbreviations) {
    if (name == word) return offset;
  }
  return std::nullopt;
}

// ZoneAbbreviation finds nothing for these names, so a caller has to ask here to tell them from
// unknown words.
bool IsAmbiguousZone(std::string_view word) {
  for (std::string_view name : kAmbiguousZones) {
    if (name == word) return true;
  }
  return false;
}

std::optional<std::int64_t> OffsetDigits(std::string_view text, bool short_forms) {
  // `hours` starts empty and `minutes` at 0, which is what the hour-only branch at the end relies
  // on.
  std::optional<int> hours, minutes = 0;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    hours = Digits(text.substr(0, colon), short_forms ? 1 : 2, 2);
    minutes = Digits(text.substr(colon + 1), 2, 2);
  } else if (text.size() == 4) {
    hours = Digits(text.substr(0, 2), 2, 2);
    minutes = Digits(text.substr(2), 2, 2);
  } else if (text.size() == 3 && short_forms) {
    // One digit of hours and two of minutes: "530" is 18000 + 1800 = 19800 seconds.
    hours = Digits(text.substr(0, 1), 1, 1);
    minutes = Digits(text.substr(1), 2, 2);
  } else {
    hours = Digits(text, short_forms ? 1 : 2, 2);
  }
  // Presence is tested before the values are read. The limit looks at the hour alone, so short
  // forms accept 14:59 but refuse 15:00.
  if (!hours || !minutes || *hours > (short_forms ? 14 : 23) || *minutes > 59) return std::nullopt;
  return *hours * 3600 + *minutes * 60;
}

std::optional<std::int64_t> SignedOffset(std::string_view text) {
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  std::optional<std::int64_t> offset = OffsetDigits(text.substr(1), false);
  if (!offset) return std::nullopt;
  // Negating the total, not the hour, keeps "-00:30" negative, at -1800.
  return text[0] == '-' ? -*offset : *offset;
}

}  // namespace lumetra::dates::natural_date
