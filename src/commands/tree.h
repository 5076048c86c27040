#pragma once

#include "cli/command.h"
#include "commands/commands.h"
#include "util/context.h"
#include "util/version.h"

namespace lumetra::commands {

// The whole command tree: the root with its start-up hook, the group commands, `info`, `version`
// and every resource command, with the shell-completion values the program knows.
CommandPtr NewCommandTree(Context& ctx);

// Parts of the tree.
CommandPtr NewRootCommand(Context& ctx);
CommandPtr NewGroupCommand(Context& ctx, const char* name, const char* short_help);
CommandPtr NewInfoCommand(Context& ctx);
CommandPtr NewVersionCommand(Context& ctx);

// The root's start-up hook: brings the account file to the current layout, then loads the
// active account into ctx.credentials.
void RunStartupHook(Context& ctx, const cli::Invocation& run);

}  // namespace lumetra::commands
