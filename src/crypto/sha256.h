#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace lumetra::crypto {

// The 32-byte SHA-256 digest of `data` (libcrypto opened on first use).
Result<std::string> Sha256(std::string_view data);

}  // namespace lumetra::crypto
