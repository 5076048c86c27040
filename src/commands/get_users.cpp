#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetUsersCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("users", "Get realm users");
  command->Aliases({"users"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
