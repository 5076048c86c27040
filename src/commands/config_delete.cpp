#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigDeleteCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("delete", "Delete a configuration.");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
