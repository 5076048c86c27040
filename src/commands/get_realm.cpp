#include "commands/commands.h"
#include "realms/realm.h"

namespace lumetra::commands {

CommandPtr NewGetRealmCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("realm", "Get contents from realm");
  command->Aliases({"realms"}).Hidden();
  command->PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  command->Run(
      [&ctx](const cli::Invocation& run) { realms::GetRealm(ctx, run.GetBool("output")); });
  return command;
}

}  // namespace lumetra::commands
