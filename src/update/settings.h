#pragma once

#include <chrono>
#include <string>

#include "util/error.h"

namespace lumetra::update {

// Where the release's install script lives: LUMETRACTL_UPDATE_URL, or the release bucket.
// Its Ed25519 signature is published beside it, at the same URL followed by ".sig".
std::string InstallScriptUrl();

// The longest one download of `update` may take, the connection included: 300 s. Test builds
// shorten it with LUMETRACTL_TEST_TIMEOUT_MS, as they do the request time limit.
std::chrono::milliseconds DownloadTimeLimit();

// The 32-byte raw Ed25519 key that signs releases, set when the program is built
// (LUMETRACTL_UPDATE_PUBLIC_KEY). Builds with test hooks take LUMETRACTL_UPDATE_PUBLIC_KEY
// (base64) from the environment instead when it is set; release builds never do. An error when
// the build has no key: such a build cannot verify (and so never runs) an install script.
Result<std::string> ReleasePublicKey();

}  // namespace lumetra::update
