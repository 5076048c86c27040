/*
 * Decodes Base64 in the alphabet with + and /, skipping line breaks wherever they stand.
 * Characters are looked up in a table built at compile time and gathered in groups of four, each
 * giving three bytes, or fewer when fill ends it. A fault sets complete to false and stops the
 * decoding, but the bytes of earlier groups stay in the result, so a caller must look at complete
 * before taking them for the whole.
 */
#include "crypto/base64.h"

#include <array>
#include <cstdint>

namespace lumetra::crypto {
namespace {

// Real table values run from 0 to 63, so 0xFF cannot be mistaken for one.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeMap() {
  std::array<std::uint8_t, 256> map{};
  for (auto& entry : map) entry = kInvalid;
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    map[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return map;
}
constexpr std::array<std::uint8_t, 256> kDecodeMap = MakeDecodeMap();

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

Base64Decoded DecodeBase64(std::string_view text) {
  Base64Decoded result;
  result.bytes.reserve(text.size() / 4 * 3);
  std::size_t i = 0;
  while (true) {
    std::uint8_t sextets[4] = {0, 0, 0, 0};
    std::size_t count = 0;  // characters of this group read so far
    bool fill_seen = false;
    while (count < 4) {
      // The characters of a group cut short are not decoded: "TWFuT" gives "Man" with complete
      // false.
      if (i == text.size()) {
        // The end of the text: fine between groups, a fault inside one.
        if (count != 0) result.complete = false;
        return result;
      }
      const char c = text[i++];
      if (IsLineBreak(c)) continue;
      const std::uint8_t value = kDecodeMap[static_cast<unsigned char>(c)];
      if (value != kInvalid) {
        sextets[count++] = value;
        continue;
      }
      // Fill needs at least two characters before it in the group: a single one holds 6 bits, too
      // few for a byte.
      if (c != '=' || count < 2) {
        result.complete = false;
        return result;
      }
      // Fill: "xx==" or "xxx=", then only line breaks may follow.
      if (count == 2) {
        while (i < text.size() && IsLineBreak(text[i])) ++i;
        if (i == text.size() || text[i] != '=') {
          result.complete = false;
          return result;
        }
        ++i;
      }
      fill_seen = true;
      break;
    }
    // "TWFu" gives 19, 22, 5 and 46, packed into 0x4D616E, which the shifts below split into
    // "Man".
    const std::uint32_t bits = (std::uint32_t{sextets[0]} << 18) |
                               (std::uint32_t{sextets[1]} << 12) |
                               (std::uint32_t{sextets[2]} << 6) | std::uint32_t{sextets[3]};
    // Two characters before the fill hold one whole byte and three hold two: "TQ==" gives "M".
    const std::size_t byte_count = fill_seen ? count - 1 : 3;
    const char bytes[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    result.bytes.append(bytes, byte_count);
    if (fill_seen) {
      while (i < text.size() && IsLineBreak(text[i])) ++i;
      if (i < text.size()) result.complete = false;  // something after the fill
      return result;
    }
  }
}

}  // namespace lumetra::crypto
