/*
 * Declares the `get` command, which passes an optional auth ID to accounts::GetAccount. Flags and
 * handler are attached in Define, through the callback given to Declare.
 */
#include "accounts/accounts.h"
#include "accounts/completions.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  command.Long("Get realm configuration details, default is current realm");
  // Not marked as required: when the flag is left out, the handler passes the empty default on.
  command.Flags().String("auth-id", 'a', "", "auth ID");
  command.RegisterFlagCompletion("auth-id", [&ctx] { return accounts::StoredAuthIds(ctx); });
  command.Run(
      [&ctx](const cli::Invocation& run) { accounts::GetAccount(ctx, run.GetString("auth-id")); });
}

}  // namespace

void AddConfigGetCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "get",
                  .short_help = "Show lumetractl specific realm configuration, default is current"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
