#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigUseCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("use", "Set configurations");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
