#pragma once

#include <string>
#include <string_view>

namespace lumetra::crypto {

// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" fill required) with the tolerance the platform's
// configuration files rely on:
// - line breaks ("\r", "\n") anywhere are skipped;
// - at the first character that cannot be decoded (an invalid character, misplaced or missing
//   fill, anything after the fill), decoding stops: the bytes of the whole groups of four before
//   it are kept and the rest is dropped without a message.
// `complete` tells whether the whole text decoded.
struct Base64Decoded {
  std::string bytes;
  bool complete = true;
};
Base64Decoded DecodeBase64(std::string_view text);

}  // namespace lumetra::crypto
