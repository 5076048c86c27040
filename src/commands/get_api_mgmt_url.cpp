#include "apimgmt/credentials.h"
#include "commands/commands.h"

namespace lumetra::commands {

CommandPtr NewGetApiMgmtUrlCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("api-mgmt-url", "Get api url");
  command->Aliases({"amu"});
  command->PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  command->Run(
      [&ctx](const cli::Invocation& run) { apimgmt::GetApiUrl(ctx, run.GetBool("output")); });
  return command;
}

}  // namespace lumetra::commands
