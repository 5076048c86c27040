#include "commands/commands.h"
#include "projects/projects.h"

namespace lumetra::commands {

CommandPtr NewGetProjectCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("project", "Get available projects");
  command->Aliases({"projects"});
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("name", 'n', "", "search project by name");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");

  command->Run([&ctx](const cli::Invocation& run) {
    const std::string& name = run.GetString("name");
    bool as_json = run.GetBool("output");
    if (!name.empty()) {
      (void)projects::GetProjectByName(ctx, name, as_json, true);
    } else {
      projects::GetAllProjects(ctx, as_json);
    }
  });
  return command;
}

}  // namespace lumetra::commands
