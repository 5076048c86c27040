/*
 * Declares the `license` command, which picks one of three reports: by project, by pipeline, or
 * the general one when neither is asked for. The JSON switch applies to each of them.
 */
#include "commands/commands.h"
#include "licenses/reports.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"licenses"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.Bool("by-project", '\0', false, "get licenses by project");
  flags.Bool("by-pipeline", '\0', false, "get licenses by pipeline");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  // Both switches together are refused, so the order of the tests in the handler does not matter.
  command.MarkFlagsMutuallyExclusive({"by-project", "by-pipeline"});
  command.Run([&ctx](const cli::Invocation& run) {
    const bool as_json = run.GetBool("output");
    // Tests the value, not whether the flag was typed, so "--by-project=false" still leads to the
    // general report.
    if (run.GetBool("by-project")) {
      licenses::GetLicenseByProject(ctx, as_json);
    } else if (run.GetBool("by-pipeline")) {
      licenses::GetLicenseByPipeline(ctx, as_json);
    } else {
      licenses::GetLicenses(ctx, as_json);
    }
  });
}

}  // namespace

void AddGetLicenseCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "license", .short_help = "Get realm licenses", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
