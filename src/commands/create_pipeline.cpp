#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewCreatePipelineCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("pipeline", "Create pipeline");
  command->Aliases({"pipelines"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
