#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetConfigCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("config", "Get current lumetractl configuration");
  command->Aliases({"configs"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
