/*
 * Declares the `deployment` subcommand, which either rolls back a deployment or restores one from
 * its history. The flag rules set in Define narrow the command line to one of these two forms, so
 * the handler only has to look at the two switches to choose the call.
 */
#include "commands/commands.h"
#include "deployments/changes.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"deployments"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("id", '\0', "", "the deployment id");
  flags.Bool("rollback", '\0', false, "rollback the deployment");
  flags.String("history-id", '\0', "", "the deployment history id");
  flags.Bool("restore", '\0', false, "restore to the given deployment history id");
  // When left out, the environment is `test`; acting on `prod` takes an explicit flag.
  flags.String("environment", 'e', "test", "the environment");
  // Only two forms pass: --id with --rollback, and --history-id with --restore.
  command.MarkFlagsRequiredTogether({"id", "rollback"});
  command.MarkFlagsRequiredTogether({"history-id", "restore"});
  // The pairs alone would accept `--id 7 --rollback --history-id 9 --restore`, since both are
  // complete; the exclusions reject it.
  command.MarkFlagsMutuallyExclusive({"rollback", "restore"});
  command.MarkFlagsMutuallyExclusive({"id", "history-id"});
  // A run with none of these flags breaks neither the pairs nor the exclusions, so one of each
  // kind is demanded here.
  command.MarkFlagsOneRequired({"id", "history-id"});
  command.MarkFlagsOneRequired({"rollback", "restore"});
  command.Run([&ctx](const cli::Invocation& run) {
    if (run.GetBool("rollback")) {
      deployments::RollbackDeployment(ctx, run.GetString("id"), run.GetString("environment"));
    } else if (run.GetBool("restore")) {
      deployments::RestoreDeployment(ctx, run.GetString("history-id"),
                                     run.GetString("environment"));
    }
  });
}

}  // namespace

void AddSetDeploymentCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "deployment", .short_help = "Manage deployment operations", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
