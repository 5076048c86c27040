/*
 * Declares the `api-mgmt-url` command, also reachable as `amu`, which calls apimgmt::GetApiUrl and
 * tells it whether to produce JSON.
 */
#include "apimgmt/credentials.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"amu"};

void Define(cli::Command& command, Context& ctx) {
  // Despite its name this is a switch, not a file name, so it takes no following word as its
  // value.
  command.PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  command.Run(
      [&ctx](const cli::Invocation& run) { apimgmt::GetApiUrl(ctx, run.GetBool("output")); });
}

}  // namespace

void AddGetApiMgmtUrlCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "api-mgmt-url", .short_help = "Get api url", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
