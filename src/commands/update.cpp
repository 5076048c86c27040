#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewUpdateCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("update", "Update lumetractl to latest version");
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
