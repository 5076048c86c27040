#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewDeleteApiMgmtCredentialsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-credentials", "Delete credentials");
  command->Aliases({"amc"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
