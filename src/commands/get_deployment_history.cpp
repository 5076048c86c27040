#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetDeploymentHistoryCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("deployment-history", "Get all deployment history");
  command->Aliases({"deploymenthistory"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
