/*
 * Declares the `project` command that creates a project. The handler reads the name and
 * description and passes them, in that order, to projects::CreateProject.
 */
#include "commands/commands.h"
#include "projects/projects.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"projects"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("name", 'n', "", "project name");
  flags.String("description", 'd', "", "project description");
  command.MarkFlagRequired("name");
  // The description is mandatory here, unlike the one for creating a pipeline, so leaving it out
  // stops the command.
  command.MarkFlagRequired("description");

  command.Run([&ctx](const cli::Invocation& run) {
    projects::CreateProject(ctx, run.GetString("name"), run.GetString("description"));
  });
}

}  // namespace

void AddCreateProjectCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "project", .short_help = "Create project", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
