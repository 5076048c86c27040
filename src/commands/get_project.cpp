/*
 * Declares the `project` subcommand and sends a run to a lookup by name or to the full listing.
 * The declaration carries only the texts and the alias; Define adds the flags and the handler once
 * the command is built.
 */
#include "commands/commands.h"
#include "projects/projects.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"projects"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("name", 'n', "", "search project by name");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");

  command.Run([&ctx](const cli::Invocation& run) {
    const std::string& name = run.GetString("name");
    bool as_json = run.GetBool("output");
    // Leaving out --name gives its empty default, so `--name ""` takes the same path as no name at
    // all.
    if (!name.empty()) {
      (void)projects::GetProjectByName(ctx, name, as_json, true);
    } else {
      projects::GetAllProjects(ctx, as_json);
    }
  });
}

}  // namespace

void AddGetProjectCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "project", .short_help = "Get available projects", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
