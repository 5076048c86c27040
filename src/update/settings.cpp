/*
 * Yields the raw key that update signatures are checked against. A key in the settings wins over
 * the built-in one, and both go through DecodeKey, which accepts only base64 of exactly 32 bytes.
 */
#include "update/settings.h"

#include "crypto/base64.h"
#include "update/release_key.h"
#include "util/strings.h"

namespace lumetra::update {
namespace {

constexpr std::size_t kKeySize = 32;

Result<std::string> DecodeKey(std::string_view text) {
  crypto::Base64Decoded decoded = crypto::DecodeBase64(util::TrimSpace(text));
  if (!decoded.complete) return Error("the public key is not valid base64");
  if (decoded.bytes.size() != kKeySize) {
    return Error("the public key is " + std::to_string(decoded.bytes.size()) +
                 " bytes long, not 32");
  }
  return decoded.bytes;
}

}  // namespace

Result<std::string> ReleasePublicKey(const Settings& settings) {
  // Read only by builds with test hooks.
  if (settings.update_public_key) return DecodeKey(*settings.update_public_key);
  // An empty text is caught before decoding, so the message names the missing key and not a wrong
  // length.
  if (*kBuiltInReleaseKey == '\0') {
    return Error("this build has no release key and cannot verify updates");
  }
  return DecodeKey(kBuiltInReleaseKey);
}

}  // namespace lumetra::update
