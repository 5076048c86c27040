#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace lumetra::update {

// Checks `script` against `signature_text`, the text published beside it: the Ed25519
// signature of the script's exact bytes as standard base64 text (surrounding white space
// ignored). No error only when the signature verifies with `public_key` (32 raw bytes).
MaybeError VerifyInstallScript(std::string_view script, std::string_view signature_text,
                               const std::string& public_key);

}  // namespace lumetra::update
