/*
 * Declares the `delete` command, whose handler hands the required auth ID to
 * accounts::DeleteAccount. The lambdas hold `ctx` by reference, so the context must outlive the
 * command.
 */
#include "accounts/accounts.h"
#include "accounts/completions.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  command.Long("Delete a configuration from lumetractl based on auth ID");
  command.PersistentFlags().String("auth-id", 'a', "", "auth ID");
  command.MarkFlagRequired("auth-id");
  // The lambda puts off looking up the stored IDs until completion asks for them.
  command.RegisterFlagCompletion("auth-id", [&ctx] { return accounts::StoredAuthIds(ctx); });
  command.Run([&ctx](const cli::Invocation& run) {
    accounts::DeleteAccount(ctx, run.GetString("auth-id"));
  });
}

}  // namespace

void AddConfigDeleteCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "delete", .short_help = "Delete a configuration."},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
