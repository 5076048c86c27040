#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetRealmCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("realm", "Get contents from realm");
  command->Aliases({"realms"});
  command->Run([&ctx](const cli::Invocation& run) { NotAvailableYet(ctx, run.command()); });
  return command;
}

}  // namespace lumetra::commands
