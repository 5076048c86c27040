#pragma once

#include "app/context.h"

namespace lumetra::update {

// Stops first, with status 1, when the build has no release key (nothing could be verified).
// Downloads the release's install script and its signature with curl into a temporary
// directory of its own (mode 0700), checks the signature of the bytes it read, and runs those
// bytes with bash, in the current directory, passing its output through. The directory goes
// with everything in it however the run ends; nothing is written in the current directory.
// Ends the run with status 0 when curl is not on the search path and with status 1 on any
// failure.
void UpdateVersion(Context& ctx);

}  // namespace lumetra::update
