/*
 * Checks the textual forms of a UUID and makes new random ones. The checker picks the form by
 * length alone and reduces the braced and prefixed forms to the plain hyphenated one; the
 * generator writes that plain form.
 */
#include "util/uuid.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "util/random_bytes.h"
#include "util/strings.h"

namespace lumetra::util {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsHyphenated(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

}  // namespace

bool IsValidUuid(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  switch (text.size()) {
    case 36:
      return IsHyphenated(text);
    case 38:
      return text.front() == '{' && text.back() == '}' && IsHyphenated(text.substr(1, 36));
    // 45 is the 9 characters of the prefix plus the 36 of the hyphenated form, so both substrings
    // are in range.
    case 45:
      return EqualsIgnoreCase(text.substr(0, kUrnPrefix.size()), kUrnPrefix) &&
             IsHyphenated(text.substr(kUrnPrefix.size()));
    case 32:
      for (char c : text) {
        if (!IsHexDigit(c)) return false;
      }
      return true;
    default:
      return false;
  }
}

Result<std::string> NewRandomUuid() {
  std::array<unsigned char, 16> bytes{};
  if (!FillRandom(bytes.data(), bytes.size())) {
    return Error(std::string("cannot read random bytes: ") + std::strerror(errno));
  }
  // Only the high bits are replaced, the rest stay random: 0xFF becomes 0x4F here and 0xBF in byte
  // 8.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A hyphen goes before bytes 4, 6, 8 and 10, which puts it at text positions 8, 13, 18 and 23,
    // where IsHyphenated expects it.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace lumetra::util
