#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::util {

// %q of a text: double quotes, with backslash escapes for quotes, backslashes and control
// characters (\a \b \f \n \r \t \v, others as \x00 or \u00XX; invalid UTF-8 bytes as \xNN).
std::string Quote(std::string_view text);
// %q of a single character: single quotes, same escapes.
std::string QuoteRune(char32_t c);

// Text from the platform made safe for a terminal: C0 control characters, DEL and C1 control
// characters (U+0080..U+009F) are written as the visible escapes of %q (\a \b \f \n \r \t \v,
// others as \x1b or \u009b), and so are bytes that are not UTF-8 (\xff). Everything else, the
// backslash included, stays as it is.
std::string EscapeControls(std::string_view text);

// Removes leading and trailing white space, Unicode white space included (U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 as well as ASCII).
std::string TrimSpace(std::string_view text);
// ASCII-only case changes (byte order comparisons stay well defined).
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

// An optional sign then decimal digits at the start of `text`; anything after the digits is
// ignored. Empty when there are no digits or the number does not fit.
std::optional<std::int64_t> ParseLeadingInt(std::string_view text);

// The code point that starts at text[i] and its length in bytes; a byte that starts no valid
// UTF-8 sequence gives {U+FFFD, 1, false}.
struct DecodedRune {
  char32_t value;
  std::size_t length;
  bool valid;
};
DecodedRune DecodeRune(std::string_view text, std::size_t i);
// Appends the UTF-8 form of a code point (U+10FFFF at most, surrogates included as they are).
void AppendUtf8(char32_t code, std::string& out);

// Number of code points of a UTF-8 text (an invalid byte counts as one).
std::size_t CodePointCount(std::string_view text);

}  // namespace lumetra::util
