#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetApiMgmtCredentialsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-credentials", "Get api credentials");
  command->Aliases({"amc"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
