#pragma once

#include "app/context.h"
#include "cli/command.h"
#include "commands/commands.h"
#include "util/version.h"

namespace lumetra::commands {

// The command tree: the root with its start-up hook, the group commands, `info`, `version` and
// every resource command, with the shell-completion values the program knows. Only the root is
// built here; every other command is declared on its parent and built when a run first uses it.
CommandPtr NewCommandTree(Context& ctx);

// Parts of the tree.
CommandPtr NewRootCommand(Context& ctx);
// A group command (`config`, `create`, ...): prints that a resource is missing.
void DefineGroupCommand(cli::Command& group, Context& ctx);
void AddInfoCommand(cli::Command& parent, Context& ctx);
void AddVersionCommand(cli::Command& parent, Context& ctx);

// The root's start-up hook: brings the account file to the current layout, then loads the
// active account into ctx.credentials.
void RunStartupHook(Context& ctx, const cli::Invocation& run);

}  // namespace lumetra::commands
