#include "commands/commands.h"
#include "pipelines/create.h"

namespace lumetra::commands {

CommandPtr NewCreatePipelineCommand(Context& ctx) {
  auto command = std::make_unique<cli::Command>("pipeline", "Create pipeline");
  command->Aliases({"pipelines"});
  cli::FlagSet& flags = command->PersistentFlags();
  flags.String("name", 'n', "", "pipeline name");
  flags.String("description", 'd', "", "pipeline description");
  flags.String("project", 'p', "", "pipeline project name or id");
  command->MarkFlagRequired("name");
  command->MarkFlagRequired("project");

  command->Run([&ctx](const cli::Invocation& run) {
    pipelines::CreatePipeline(ctx, run.GetString("name"), run.GetString("description"),
                              run.GetString("project"));
  });
  return command;
}

}  // namespace lumetra::commands
