#pragma once

#include "util/context.h"
#include "util/error.h"

namespace lumetra::config {

// Brings the account file to the current layout and gives every account an auth ID. Prints only
// "Ensured all configurations have a unique auth ID" (on ctx.out) when it had to add some.
MaybeError UpdateConfigStructure(Context& ctx);

}  // namespace lumetra::config
