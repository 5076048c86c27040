#pragma once

#include "util/context.h"

namespace lumetra::update {

// Stops first, with status 1, when the build has no release key (nothing could be verified).
// Downloads the release's install script into "install.sh" in the current directory with curl,
// checks its signature, and runs it with bash, passing its output through. Ends the run with
// status 0 when curl is not on the search path and with status 1 on any failure.
void UpdateVersion(Context& ctx);

}  // namespace lumetra::update
