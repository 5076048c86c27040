#include "commands/commands.h"
#include "config/accounts.h"

namespace lumetra::commands {

CommandPtr NewConfigDeleteCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("delete", "Delete a configuration.");
  command->Long("Delete a configuration from lumetractl based on auth ID");
  command->PersistentFlags().String("auth-id", 'a', "", "auth ID");
  command->MarkFlagRequired("auth-id");
  command->Run(
      [&ctx](const cli::Invocation& run) { config::DeleteAccount(ctx, run.GetString("auth-id")); });
  return command;
}

}  // namespace lumetra::commands
