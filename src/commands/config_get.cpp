#include "commands/commands.h"
#include "config/accounts.h"

namespace lumetra::commands {

CommandPtr NewConfigGetCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>(
      "get", "Show lumetractl specific realm configuration, default is current");
  command->Long("Get realm configuration details, default is current realm");
  command->Flags().String("auth-id", 'a', "", "auth ID");
  command->Run(
      [&ctx](const cli::Invocation& run) { config::GetAccount(ctx, run.GetString("auth-id")); });
  return command;
}

}  // namespace lumetra::commands
