#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetPipelineCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("pipeline", "Get available pipelines");
  command->Aliases({"pipelines"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
