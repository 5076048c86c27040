#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetDeploymentCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("deployment", "Get details of a deployment");
  command->Aliases({"deployments"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
