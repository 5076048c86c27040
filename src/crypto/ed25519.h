#pragma once

#include <string_view>

#include "util/error.h"

namespace lumetra::crypto {

// Verifies an Ed25519 signature (64 raw bytes) of `message` with a 32-byte raw public key, using
// libcrypto opened at run time. An error when libcrypto cannot be opened, the key or signature has
// the wrong size, or the signature does not verify.
MaybeError VerifyEd25519(std::string_view public_key, std::string_view message,
                         std::string_view signature);

}  // namespace lumetra::crypto
