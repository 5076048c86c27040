#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetUserPermissionsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("user-permissions", "Get user's permissions");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
