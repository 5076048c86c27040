#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewSetDeploymentCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("deployment", "Manage deployment operations");
  command->Aliases({"deployments"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
