#pragma once

#include "app/context.h"

namespace lumetra {

// What a command that needs an account says when the run has none.
inline constexpr const char* kNoConfiguration =
    "No configuration found, please configure the credentials with the command: lumetractl "
    "config set";

// Prints kNoConfiguration and a line break on ctx.out and ends the run with status 1 when the run
// has no account (ctx.account, loaded once by the start-up hook). Opens no file.
void CheckIfConfigExists(Context& ctx);

}  // namespace lumetra
