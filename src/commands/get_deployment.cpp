/*
 * Declares the `deployment` command that shows deployments matching a set of filters. The handler
 * first turns the status label into the key the query uses, then passes all the filters to
 * deployments::GetDeployment. An unknown label ends the run before that call.
 */
#include <optional>
#include <ostream>

#include "app/run_ended.h"
#include "commands/commands.h"
#include "deployments/listing.h"
#include "deployments/status.h"
#include "util/strings.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"deployments"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("deployment-id", 'd', "", "the deployment id.");
  flags.String("name", 'n', "", "filter deployments by name");
  // Leaving this out does not mean all environments: the filter is then "test".
  flags.String("environment", 'e', "test", "filter deployments by environment");
  flags.String("projectName", 'p', "", "filter deployments by project name");
  flags.String(
      "status", 's', "",
      "filter deployments by status (" + util::Join(deployments::FilterLabels(), ", ") + ")");
  // Completion and the help text above take their labels from the same function, so they cannot
  // drift apart.
  command.RegisterFlagCompletion("status", [] { return deployments::FilterLabels(); });
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command.Run([&ctx](const cli::Invocation& run) {
    const std::string& status = run.GetString("status");
    std::string status_key;
    // An empty status means no status filter, and the key then stays empty.
    if (!status.empty()) {
      std::optional<std::string> key = deployments::StatusFilterKey(status);
      if (!key) {
        ctx.out << "Status " << status << " does not exist";
        // EndRun must not return here, because the line after this block dereferences `key`, which
        // is empty in this case.
        EndRun(0);
      }
      // The query gets the key, not the label that the user typed.
      status_key = *key;
    }
    (void)deployments::GetDeployment(ctx,
                                     {.environment = run.GetString("environment"),
                                      .deployment_id = run.GetString("deployment-id"),
                                      .pipeline_name = run.GetString("name"),
                                      .project_name = run.GetString("projectName"),
                                      .status_key = status_key},
                                     run.GetBool("output"));
  });
}

}  // namespace

void AddGetDeploymentCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "deployment", .short_help = "Get details of a deployment", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
