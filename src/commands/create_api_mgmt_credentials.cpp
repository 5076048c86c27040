#include "apimgmt/credentials.h"
#include "commands/commands.h"
#include "util/strings.h"

namespace lumetra::commands {

CommandPtr NewCreateApiMgmtCredentialsCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-credentials", "Create api credentials");
  command->Aliases({"amc"});
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("username", 'u', "", "username for api credentials (required)");
  flags.String("password", 'p', "", "password for api credentials (required)");
  command->MarkFlagRequired("username");
  command->MarkFlagRequired("password");
  command->Run([&ctx](const cli::Invocation& run) {
    apimgmt::CreateApiCredentials(ctx, util::TrimSpace(run.GetString("username")),
                                  util::TrimSpace(run.GetString("password")));
  });
  return command;
}

}  // namespace lumetra::commands
