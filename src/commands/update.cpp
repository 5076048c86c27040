/*
 * Declares the `update` subcommand, which has no flags of its own and leaves the work to
 * update::UpdateVersion.
 */
#include "commands/commands.h"
#include "update/update_version.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  // The invocation is unnamed because nothing in it affects the call.
  command.Run([&ctx](const cli::Invocation&) { update::UpdateVersion(ctx); });
}

}  // namespace

void AddUpdateCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "update", .short_help = "Update lumetractl to latest version"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
