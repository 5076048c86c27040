#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetProjectCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("project", "Get available projects");
  command->Aliases({"projects"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
