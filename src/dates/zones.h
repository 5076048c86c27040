#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Time zones as logs and mails write them: a fixed table of common abbreviations and numeric
// offsets. Offsets are seconds east of UTC.
namespace lumetra::dates::natural_date {

// "utc", "gmt", "z", "est", "cet", "aedt", ...: the table in natural_date_zones.cpp, which the
// README lists too.
std::optional<std::int64_t> ZoneAbbreviation(std::string_view word);
// Abbreviations in common use for more than one zone ("ist", "ast"): refused, not guessed.
bool IsAmbiguousZone(std::string_view word);
// The digits after an offset's sign: "05", "0530", "05:30"; with `short_forms` (after "gmt" or
// "utc") also "5" and "5:30". Hours up to 23 (14 with short forms), minutes up to 59.
std::optional<std::int64_t> OffsetDigits(std::string_view digits, bool short_forms);
// A signed offset written as one word: "+01:00", "-0500", "+01".
std::optional<std::int64_t> SignedOffset(std::string_view text);

}  // namespace lumetra::dates::natural_date
