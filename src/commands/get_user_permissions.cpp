#include "commands/commands.h"
#include "users/permissions.h"

namespace lumetra::commands {

CommandPtr NewGetUserPermissionsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("user-permissions", "Get user's permissions");
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("email", 'e', "", "user email");
  flags.Bool("archived", 'a', false, "show archived users");
  flags.Bool("list", 'l', false, "display as list");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command->MarkFlagRequired("email");
  command->Run([&ctx](const cli::Invocation& run) {
    users::GetUserPermissions(ctx, run.GetString("email"), run.GetBool("archived"),
                              run.GetBool("list"), run.GetBool("output"));
  });
  return command;
}

}  // namespace lumetra::commands
