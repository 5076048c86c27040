#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "util/strings.h"

// Reads a fuzzer's input as a few small choices followed by text.
namespace lumetra::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next byte (0 when the input is used up).
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  // The next eight bytes as a signed integer (little end first; missing bytes count as 0).
  std::int64_t Int64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return static_cast<std::int64_t>(value);
  }

  // Text up to the next NUL (dropped) or the end.
  std::string_view Piece() {
    const std::size_t end = rest_.find('\0');
    const std::string_view piece = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return piece;
  }

  // Every remaining NUL-separated piece.
  std::vector<std::string> Pieces() {
    std::vector<std::string> pieces;
    while (!rest_.empty()) pieces.emplace_back(Piece());
    return pieces;
  }

  std::string_view Rest() {
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }

  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// False when `property` is named in LUMETRA_FUZZ_SKIP (names separated by commas): a long run
// can leave out a property whose fault is known and being mended, to look for others meanwhile.
inline bool Checks(std::string_view property) {
  static const std::string skipped = [] {
    const char* names = std::getenv("LUMETRA_FUZZ_SKIP");
    return "," + std::string(names != nullptr ? names : "") + ",";
  }();
  return skipped.find("," + std::string(property) + ",") == std::string::npos;
}

// `bytes` with every byte that starts no valid UTF-8 sequence replaced by U+FFFD.
inline std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const util::DecodedRune rune = util::DecodeRune(bytes, i);
    if (rune.valid) {
      out.append(bytes.substr(i, rune.length));
      i += rune.length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Stops the fuzzer with a message when a property does not hold (a finding, like a crash).
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      __builtin_fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                       \
    }                                                                                         \
  } while (false)

}  // namespace lumetra::fuzz
