#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::util {

// A URL as messages show it: the password of a "user:password@" part replaced by "xxxxx"
// ("https://ops:xxxxx@host/x"). A URL without a password comes back unchanged; with no scheme,
// the text up to the first "/", "?" or "#" counts as the authority.
std::string RedactPassword(std::string_view url);

// The literal values of secrets (a token, a key, a password) to hide wherever they occur in a
// text, whatever surrounds them.
class SecretLiterals {
 public:
  // Shorter values are not kept: hiding every "ab" would hide what is around the secrets too.
  static constexpr std::size_t kShortest = 4;

  // Keeps `value` unless it is shorter than kShortest or already kept.
  void Add(std::string_view value);

  // The text with every occurrence of a kept value replaced by `mask`, read from the left; where
  // two values start at the same place, the longer one is replaced.
  std::string Hide(std::string_view text, std::string_view mask) const;

 private:
  std::vector<std::string> values_;    // the longest first
  std::array<bool, 256> starts_ = {};  // the first bytes of the values
};

}  // namespace lumetra::util
