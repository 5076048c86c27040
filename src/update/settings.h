#pragma once

#include <string>

#include "app/settings.h"
#include "util/error.h"

namespace lumetra::update {

// The 32-byte raw Ed25519 key that signs releases, set when the program is built
// (LUMETRACTL_UPDATE_PUBLIC_KEY). Builds with test hooks take settings.update_public_key (base64)
// instead when it is set; release builds never read it. An error when the build has no key: such
// a build cannot verify (and so never runs) an install script.
Result<std::string> ReleasePublicKey(const Settings& settings);

}  // namespace lumetra::update
