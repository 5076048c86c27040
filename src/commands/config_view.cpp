/*
 * Declares the `view` command, also reachable as `list`, whose handler calls
 * accounts::ListAccounts and reads nothing from the invocation.
 */
#include "accounts/accounts.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

// Static storage keeps these names valid for as long as the declaration may refer to them.
constexpr std::string_view kAliases[] = {"list"};

void Define(cli::Command& command, Context& ctx) {
  command.Long(
      "You can get a detailed overview of the available \"accounts\" and their configuration "
      "details");
  command.Run([&ctx](const cli::Invocation&) { accounts::ListAccounts(ctx); });
}

}  // namespace

void AddConfigViewCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "view",
                  .short_help = "Show all lumetractl configurated accounts",
                  .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
