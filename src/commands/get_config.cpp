#include "commands/commands.h"
#include "config/accounts.h"

namespace lumetra::commands {

CommandPtr NewGetConfigCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("config", "Get current lumetractl configuration");
  command->Aliases({"configs"});
  command->PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  command->Run([&ctx](const cli::Invocation& run) {
    config::PrintActiveCredentials(ctx, run.GetBool("output"));
  });
  return command;
}

}  // namespace lumetra::commands
