#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetLicenseCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("license", "Get realm licenses");
  command->Aliases({"licenses"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
