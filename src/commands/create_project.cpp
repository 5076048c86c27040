#include "commands/commands.h"
#include "projects/projects.h"

namespace lumetra::commands {

CommandPtr NewCreateProjectCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("project", "Create project");
  command->Aliases({"projects"});
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("name", 'n', "", "project name");
  flags.String("description", 'd', "", "project description");
  command->MarkFlagRequired("name");
  command->MarkFlagRequired("description");

  command->Run([&ctx](const cli::Invocation& run) {
    projects::CreateProject(ctx, run.GetString("name"), run.GetString("description"));
  });
  return command;
}

}  // namespace lumetra::commands
