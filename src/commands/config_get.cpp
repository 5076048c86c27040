#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigGetCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("get", "Show lumetractl specific realm configuration, default is current");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
