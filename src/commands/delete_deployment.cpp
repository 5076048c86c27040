/*
 * Declares the `deployment` command that deletes a deployment through
 * deployments::DeleteDeployment, given its ID and environment.
 */
#include "commands/commands.h"
#include "deployments/changes.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"deployments"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("deployment-id", 'd', "", "the deployment id will be deleted");
  // Empty by default and required below, so the user has to name the environment. Creating a
  // deployment falls back to "test" instead.
  flags.String("environment", 'e', "", "the deployment environment will be deleted");
  command.MarkFlagRequired("deployment-id");
  command.MarkFlagRequired("environment");
  command.Run([&ctx](const cli::Invocation& run) {
    // The second argument is fixed to an empty string, as no flag here supplies it. The
    // environment comes before the ID.
    deployments::DeleteDeployment(ctx, "", run.GetString("environment"),
                                  run.GetString("deployment-id"));
  });
}

}  // namespace

void AddDeleteDeploymentCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "deployment", .short_help = "Delete deployments", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
