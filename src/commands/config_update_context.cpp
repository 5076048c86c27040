#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigUpdateContextCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("update-context", "Update available realms for the active configuration");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
