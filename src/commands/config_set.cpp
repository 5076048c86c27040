#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigSetCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("set", "Set configuration to access a realm");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
