/*
 * Declares the `pipeline` command that creates a pipeline from a name, an optional description and
 * a project, by way of pipelines::CreatePipeline.
 */
#include "commands/commands.h"
#include "pipelines/create.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"pipelines"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("name", 'n', "", "pipeline name");
  flags.String("description", 'd', "", "pipeline description");
  flags.String("project", 'p', "", "pipeline project name or id");
  // Name and project must be given. The description may be left out and then arrives as an empty
  // string.
  command.MarkFlagRequired("name");
  command.MarkFlagRequired("project");

  command.Run([&ctx](const cli::Invocation& run) {
    // The project may be a name or an ID. It is passed on as typed, and nothing here tells the two
    // apart.
    pipelines::CreatePipeline(ctx, run.GetString("name"), run.GetString("description"),
                              run.GetString("project"));
  });
}

}  // namespace

void AddCreatePipelineCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "pipeline", .short_help = "Create pipeline", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
