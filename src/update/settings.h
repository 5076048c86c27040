#pragma once

#include <string>

#include "util/error.h"

namespace lumetra::update {

// Where the release's install script lives: LUMETRACTL_UPDATE_URL, or the release bucket.
// Its Ed25519 signature is published beside it, at the same URL followed by ".sig".
std::string InstallScriptUrl();

// The 32-byte raw Ed25519 key that signs releases. Builds with test hooks take
// LUMETRACTL_UPDATE_PUBLIC_KEY (base64) instead when it is set; release builds never do.
Result<std::string> ReleasePublicKey();

}  // namespace lumetra::update
