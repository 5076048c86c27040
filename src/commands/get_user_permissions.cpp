/*
 * Declares the `user-permissions` subcommand, which hands an email and three switches to
 * users::GetUserPermissions.
 */
#include "commands/commands.h"
#include "users/permissions.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("email", 'e', "", "user email");
  flags.Bool("archived", 'a', false, "show archived users");
  flags.Bool("list", 'l', false, "display as list");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  // Required because the default is an empty string, which would otherwise reach the lookup when
  // --email is left out.
  command.MarkFlagRequired("email");
  command.Run([&ctx](const cli::Invocation& run) {
    // The last three arguments are all bool, so a swapped order would still compile: keep
    // archived, list, output.
    users::GetUserPermissions(ctx, run.GetString("email"), run.GetBool("archived"),
                              run.GetBool("list"), run.GetBool("output"));
  });
}

}  // namespace

void AddGetUserPermissionsCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "user-permissions", .short_help = "Get user's permissions"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
