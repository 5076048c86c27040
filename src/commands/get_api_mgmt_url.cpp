#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetApiMgmtUrlCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-url", "Get api url");
  command->Aliases({"amu"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
