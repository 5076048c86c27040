#include "apimgmt/credentials.h"
#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewDeleteApiMgmtCredentialsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-credentials", "Delete credentials");
  command->Aliases({"amc"});
  command->PersistentFlags().String("username", 'u', "", "username to be deleted (required)");
  command->MarkFlagRequired("username");
  command->Run([&ctx](const cli::Invocation& run) {
    apimgmt::DeleteCredential(ctx, run.GetString("username"));
  });
  return command;
}

}  // namespace lumetra::commands
