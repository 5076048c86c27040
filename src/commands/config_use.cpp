/*
 * Declares the `use` command, which switches either the realm or the account. The flag rules let
 * one of the two flags through, and the handler then calls accounts::SetRealm or
 * accounts::SetAccount.
 */
#include "accounts/accounts.h"
#include "accounts/completions.h"
#include "commands/commands.h"

namespace lumetra::commands {
namespace {

void Define(cli::Command& command, Context& ctx) {
  command.Long(
      "Change the active configuration using auth ID or change the current configuration realm "
      "using available realms");
  cli::FlagSet& flags = command.Flags();
  flags.String("realm", 'r', "", "realm name");
  flags.String("auth-id", 'a', "", "auth ID");
  // Together with the next rule this asks for exactly one of the two flags: not both, and not
  // neither.
  command.MarkFlagsMutuallyExclusive({"realm", "auth-id"});
  command.MarkFlagsOneRequired({"realm", "auth-id"});
  command.RegisterFlagCompletion("auth-id", [&ctx] { return accounts::StoredAuthIds(ctx); });
  command.RegisterFlagCompletion("realm", [&ctx] { return accounts::ActiveAccountRealms(ctx); });
  command.Run([&ctx](const cli::Invocation& run) {
    const std::string& realm = run.GetString("realm");
    // The choice rests on the realm's text. With only the auth ID given, the realm keeps its empty
    // default and the account branch runs.
    if (!realm.empty()) {
      accounts::SetRealm(ctx, realm);
    } else {
      accounts::SetAccount(ctx, run.GetString("auth-id"));
    }
  });
}

}  // namespace

void AddConfigUseCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "use", .short_help = "Set configurations"},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
