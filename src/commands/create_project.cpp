#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewCreateProjectCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("project", "Create project");
  command->Aliases({"projects"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
