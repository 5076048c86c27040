#include "commands/commands.h"
#include "config/accounts.h"

namespace lumetra::commands {

CommandPtr NewConfigViewCommand(Context& ctx) {
  auto command =
      std::make_unique<cli::Command>("view", "Show all lumetractl configurated accounts");
  command->Aliases({"list"});
  command->Long(
      "You can get a detailed overview of the available \"accounts\" and their configuration "
      "details");
  command->Run([&ctx](const cli::Invocation&) { config::ListAccounts(ctx); });
  return command;
}

}  // namespace lumetra::commands
