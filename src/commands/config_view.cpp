#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewConfigViewCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("view", "Show all lumetractl configurated accounts");
  command->Aliases({"list"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
