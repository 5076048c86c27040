#pragma once

#include <string>

#include "util/error.h"

namespace lumetra::update {

// Checks the downloaded script at `script_path` against the signature published at
// `script_url` + ".sig": the Ed25519 signature of the script's exact bytes, as standard base64
// text (surrounding white space ignored), fetched with curl into a temporary file that is removed
// afterwards. No error only when the signature verifies with `public_key` (32 raw bytes).
MaybeError VerifyInstallScript(const std::string& script_path, const std::string& script_url,
                               const std::string& public_key);

}  // namespace lumetra::update
