#include "commands/commands.h"
#include "deployments/changes.h"

namespace lumetra::commands {

CommandPtr NewDeleteDeploymentCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("deployment", "Delete deployments");
  command->Aliases({"deployments"});
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("deployment-id", 'd', "", "the deployment id will be deleted");
  flags.String("environment", 'e', "", "the deployment environment will be deleted");
  command->MarkFlagRequired("deployment-id");
  command->MarkFlagRequired("environment");
  command->Run([&ctx](const cli::Invocation& run) {
    deployments::DeleteDeployment(ctx, "", run.GetString("environment"),
                                  run.GetString("deployment-id"));
  });
  return command;
}

}  // namespace lumetra::commands
