#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The pieces of JSON's "\uXXXX" escapes that the reader and the fault finder share.
namespace lumetra::json {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsHighSurrogate(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool IsLowSurrogate(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code unit of a "\uXXXX" escape at the start of `text`, or -1 when it starts none.
constexpr int EscapedUnit(std::string_view text) {
  if (text.size() < 6 || text[0] != '\\' || text[1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int digit = HexDigit(text[k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// True when the text holds an escape of a UTF-16 surrogate (paired or not): a quick look for
// backslashes, which few answers hold.
bool HoldsSurrogateEscape(std::string_view text);

// Writes to `out` the text with every "\uD800"-like escape without its partner replaced by
// "\ufffd", as the reader decodes it. Returns false (and leaves `out` alone) when there is none.
bool ReplaceLoneSurrogates(std::string_view text, std::string& out);

}  // namespace lumetra::json
