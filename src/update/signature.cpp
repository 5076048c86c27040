/*
 * Turns the signature text into raw bytes and checks the script against them with Ed25519; text
 * that is blank or not base64 is reported before the check.
 */
#include "update/signature.h"

#include "crypto/base64.h"
#include "crypto/ed25519.h"
#include "util/strings.h"

namespace lumetra::update {

MaybeError VerifyInstallScript(std::string_view script, std::string_view signature_text,
                               const std::string& public_key) {
  std::string trimmed = util::TrimSpace(signature_text);
  // Tested after trimming, so a text of line breaks alone counts as empty too.
  if (trimmed.empty()) return Error("the signature is empty");
  crypto::Base64Decoded signature = crypto::DecodeBase64(trimmed);
  if (!signature.complete) return Error("the signature is not valid base64");
  return crypto::VerifyEd25519(public_key, script, signature.bytes);
}

}  // namespace lumetra::update
