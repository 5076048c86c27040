/*
 * Declares the `config` command, also reachable as `configs`, which has
 * accounts::PrintActiveCredentials show the active configuration.
 */
#include "accounts/accounts.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"configs"};

void Define(cli::Command& command, Context& ctx) {
  // Off by default, so formatted data is printed unless the user asks for JSON.
  command.PersistentFlags().Bool("output", 'o', false, "return JSON instead of formatted data");
  command.Run([&ctx](const cli::Invocation& run) {
    accounts::PrintActiveCredentials(ctx, run.GetBool("output"));
  });
}

}  // namespace

void AddGetConfigCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "config", .short_help = "Get current lumetractl configuration", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
