/*
 * Declares the `deployment-history` command. The handler checks the pipeline name, major version
 * and page itself, and calls deployments::GetHistoryDeployment only when all three pass.
 */
#include <ostream>

#include "app/run_ended.h"
#include "commands/commands.h"
#include "deployments/history.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"deploymenthistory"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("name", 'n', "", "filter history deployments by pipeline name");
  // Zero stands for "not given", so typing 0 is refused in the same way as leaving the flag out.
  flags.Int("majorversion", 'm', 0, "filter history deployments by major version");
  flags.Int("page", 'p', 1, "filter page (default 0)");
  flags.Int("size", 's', 20, "size data");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command.Run([&ctx](const cli::Invocation& run) {
    const std::string& name = run.GetString("name");
    const std::int64_t major_version = run.GetInt("majorversion");
    const std::int64_t page = run.GetInt("page");
    // These checks count on EndWith not returning, as nothing else stops the query below. Their
    // order decides the message: with no flags at all, only the missing name is reported.
    if (name.empty()) EndWith(ctx, "Name pipeline is required", 0);
    if (major_version == 0) EndWith(ctx, "Major version is required", 0);
    // The default of 1 passes, while 0 and negative pages end the run.
    if (page < 1) EndWith(ctx, "Page must be greater than 0", 0);
    deployments::GetHistoryDeployment(ctx, name, major_version, page, run.GetInt("size"),
                                      run.GetBool("output"));
  });
}

}  // namespace

void AddGetDeploymentHistoryCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "deployment-history",
                  .short_help = "Get all deployment history",
                  .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
