#pragma once

#include <string>

#include "app/context.h"
#include "util/error.h"
#include "util/process.h"

namespace lumetra::update {

// Says on ctx.out that the install script runs ("Running the update script..."; the Windows
// build names its system), then runs `script` (a file of verified bytes) with bash, found on the
// search path of the run's settings, its output passed through, and waits for it.
Result<util::ChildExit> RunInstallScript(Context& ctx, const std::string& script);

}  // namespace lumetra::update
