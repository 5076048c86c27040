#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetMetricsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("metrics", "Get metrics from pipeline");
  command->Aliases({"metrics"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
